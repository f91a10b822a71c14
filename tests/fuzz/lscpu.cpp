// lscpu's output: the maximum and minimum speeds, in megahertz, as kilohertz.
#include "fuzz_support.hpp"
#include "machine/cpu_parse.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qv;
  const std::string_view output = fuzz::as_text(data, size);
  for (const char* label : {"CPU max MHz:", "CPU min MHz:"}) {
    if (auto khz = lscpu_khz(output, label)) {
      fuzz::require(!khz->empty() && khz->find_first_not_of("0123456789") == std::string::npos,
                    "kilohertz are whole digits");
    }
  }
  return 0;
}
