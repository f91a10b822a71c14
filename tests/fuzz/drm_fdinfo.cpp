// /proc/<pid>/fdinfo/<fd> of a DRM device: the drm- lines of one client, read twice (the two
// texts joined with a NUL) and the busy shares between the readings.
#include "hardware/drm_fdinfo.hpp"

#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qv;
  auto pieces = fuzz::split_at_nul(fuzz::as_text(data, size));
  std::string earlier_text = pieces.size() > 0 ? std::string(pieces[0]) : "";
  std::string later_text = pieces.size() > 1 ? std::string(pieces[1]) : earlier_text;
  // Two processes share the first reading's client, a third holds the second reading.
  std::vector<DrmHolder> before{{1, parse_drm_fdinfo(earlier_text)},
                                {2, parse_drm_fdinfo(earlier_text)}};
  std::vector<DrmHolder> after{{2, parse_drm_fdinfo(later_text)},
                               {3, parse_drm_fdinfo(later_text)}};
  DrmPreviousReadings none, first, second;
  drm_process_use(before, none, 0, first);
  for (const auto& use : drm_process_use(after, first, 1'000'000'000, second)) {
    if (use.busy) fuzz::require(*use.busy >= 0 && *use.busy <= 100, "busy within 0-100 %");
    for (const auto& [engine, percent] : use.engines) {
      fuzz::require(percent >= 0 && percent <= 100, "each engine within 0-100 %");
    }
  }
  return 0;
}
