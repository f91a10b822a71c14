#include "machine/memory.hpp"

#include <limits>

#include "system/text.hpp"

namespace qv {

Json to_json(const Memory& m) {
  Json j = Json::object();
  j["total"] = or_null(m.total);
  j["free"] = or_null(m.free);
  j["available"] = or_null(m.available);
  j["cached"] = or_null(m.cached);
  j["active"] = or_null(m.active);
  j["swap_total"] = or_null(m.swap_total);
  j["swap_cache"] = or_null(m.swap_cache);
  return j;
}

// /proc/meminfo:
//   MemTotal:       16318404 kB
//   Active:          4049056 kB
//   Active(anon):    2010392 kB
// The key is compared with its colon, so "Active(anon):" is not "Active:" and "SwapCached:" is
// not "Cached:".
Memory parse_meminfo(std::string_view text) {
  Memory m;
  struct Key {
    std::string_view prefix;
    std::optional<int64_t> Memory::*field;
  };
  static constexpr Key keys[] = {
      {"MemTotal:", &Memory::total},         {"MemFree:", &Memory::free},
      {"MemAvailable:", &Memory::available}, {"Cached:", &Memory::cached},
      {"Active:", &Memory::active},          {"SwapTotal:", &Memory::swap_total},
      {"SwapCached:", &Memory::swap_cache},  {"SwapFree:", &Memory::swap_free},
  };
  // The kernel's "kB" here is 1,024 bytes.
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max() / 1024;
  for (auto line : split_lines(text)) {
    for (const auto& key : keys) {
      if (!line.starts_with(key.prefix)) continue;
      auto words = split_words(line);
      if (words.size() < 2) break;
      auto value = to_i64(words[1]);
      // A figure whose byte count would not fit is as unusable as one that does not parse.
      if (!value || *value > kMax || *value < -kMax) break;
      m.*key.field = *value * 1024;
      break;
    }
  }
  return m;
}

Memory get_mem_info(const SysRoot& root) {
  auto text = root.read("/proc/meminfo");
  if (!text) return {};
  return parse_meminfo(*text);
}

}  // namespace qv
