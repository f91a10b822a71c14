#pragma once
// Memory figures of the machine from /proc/meminfo, in bytes (the kernel's kB, 1,024 bytes each).
#include <cstdint>
#include <optional>
#include <string_view>

#include "system/json.hpp"
#include "system/sysroot.hpp"

namespace qv {

struct Memory {
  std::optional<int64_t> total;
  std::optional<int64_t> free;
  std::optional<int64_t> available;
  std::optional<int64_t> cached;
  std::optional<int64_t> active;
  std::optional<int64_t> swap_total;
  std::optional<int64_t> swap_cache;
  // Read for the recorded history's swap in use; get_mem_info's answer does not carry it.
  std::optional<int64_t> swap_free;
};

Json to_json(const Memory& m);

// Parses the text of /proc/meminfo. A field whose line is missing or unparsable stays absent.
Memory parse_meminfo(std::string_view text);
// Reads /proc/meminfo under the root; every field absent when it cannot be read.
Memory get_mem_info(const SysRoot& root);

}  // namespace qv
