// /proc/<pid>/statm: the resident size, second word, in pages.
#include "fuzz_support.hpp"
#include "processes/readers.hpp"
#include "processes/record.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qv;
  if (auto kib = parse_statm_resident_kib(fuzz::as_text(data, size))) {
    fuzz::require(!memory_text(*kib).empty(), "every size has a text");
  }
  return 0;
}
