// /proc/<pid>/cgroup and the unit names in it: the unit, what it names, and the texts the
// answer writes from it.
#include "fuzz_support.hpp"
#include "groups/units.hpp"
#include "system/text.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qv;
  const std::string_view text = fuzz::as_text(data, size);
  auto place = groups::parse_cgroup(text);
  if (!place) return 0;
  fuzz::require(!place->path.empty() && place->path.back() == place->unit,
                "the unit ends the path");
  auto found = groups::classify(*place);
  if (found.role == groups::UnitRole::App) {
    fuzz::require(!found.app.id.empty(), "an app has an id");
    fuzz::require(is_valid_utf8(replace_invalid_utf8(found.app.id)), "its id can be mended");
  }
  return 0;
}
