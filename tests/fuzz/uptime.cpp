// /proc/uptime: seconds since boot as hours:minutes:seconds.
#include "fuzz_support.hpp"
#include "machine/cpu_parse.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qv;
  if (auto text = format_uptime(fuzz::as_text(data, size))) {
    // Requiring at least 8 characters and a colon three from the end accepts "00:00:05" as well as
    // longer hour fields such as "123:04:05".
    fuzz::require(text->size() >= 8 && (*text)[text->size() - 3] == ':', "hh:mm:ss");
  }
  return 0;
}
