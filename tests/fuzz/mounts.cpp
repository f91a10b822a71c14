// The mount table (/proc/mounts): source, mount point and type, with the kernel's octal escapes.
#include "storage/mounts.hpp"

#include "fuzz_support.hpp"
#include "system/text.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qv;
  for (const auto& m : parse_mount_table(fuzz::as_text(data, size))) {
    fuzz::require(
        is_valid_utf8(m.device) && is_valid_utf8(m.file_system) && is_valid_utf8(m.mount_point),
        "the fields are valid UTF-8");
  }
  return 0;
}
