// /proc/cpuinfo: name, cores, threads, clocks, packages and the virtualisation flag.
#include "fuzz_support.hpp"
#include "machine/cpu_parse.hpp"
#include "system/text.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qv;
  const std::string_view text = fuzz::as_text(data, size);
  CpuInfo info = parse_cpuinfo(text);
  // The file is read as text, so only valid UTF-8 reaches the parser; it must not cut a
  // character in two.
  if (is_valid_utf8(text)) {
    for (const auto* field : {&info.name, &info.cores, &info.threads}) {
      if (*field) fuzz::require(is_valid_utf8(**field), "the texts stay valid UTF-8");
    }
  }
  if (auto ghz = mean_clock_ghz(info.clocks_mhz)) fuzz::require(!ghz->empty(), "a mean clock text");
  return 0;
}
