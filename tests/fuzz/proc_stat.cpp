// /proc/<pid>/stat: the state, the CPU times and the start time, counted after the last ")".
#include "fuzz_support.hpp"
#include "processes/readers.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qv;
  auto stat = parse_proc_stat(fuzz::as_text(data, size));
  if (stat) {
    std::string word = state_word(stat->state);
    fuzz::require(!word.empty(), "every state has a word");
  }
  return 0;
}
