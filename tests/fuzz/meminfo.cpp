// /proc/meminfo: the memory figures and the share in use.
#include "fuzz_support.hpp"
#include "machine/memory.hpp"
#include "machine/total_usages.hpp"
#include "system/json_write.hpp"

// The same text is parsed twice, into the figures and separately into the share in use. The JSON
// text must be non-empty, and the share, when one is produced, at most 100.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qv;
  const std::string_view text = fuzz::as_text(data, size);
  Memory memory = parse_meminfo(text);
  fuzz::require(!to_json_text(to_json(memory)).empty(), "the figures write as JSON");
  if (auto used = memory_usage_percentage(text)) fuzz::require(*used <= 100, "at most 100 % used");
  return 0;
}
