// /proc/<pid>/io: the storage counters read_bytes and write_bytes.
#include "fuzz_support.hpp"
#include "processes/process_dirs.hpp"
#include "processes/record.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qv;
  // Whatever the text, parse_io yields both counters, and each must format to a non-empty text.
  auto io = sysinfo::parse_io(fuzz::as_text(data, size));
  fuzz::require(!byte_total_text(io.read_bytes).empty(), "every total has a text");
  fuzz::require(!byte_total_text(io.write_bytes).empty(), "every total has a text");
  return 0;
}
