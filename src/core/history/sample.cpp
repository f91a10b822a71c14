/*
 * Maps a series name to its unit by exact names and by prefix and suffix patterns; a name that
 * matches none gets an empty text.
 */
#include "history/sample.hpp"

namespace qv::history {

std::string unit_of(const std::string& series) {
  auto is = [&](std::string_view name) { return series == name; };
  auto under = [&](std::string_view prefix) { return series.starts_with(prefix); };
  auto ends = [&](std::string_view suffix) { return series.ends_with(suffix); };
  if (is("cpu") || under("cpu/") || is("gpu/utilization")) return "percent";
  if (is("memory/used") || is("memory/available") || is("memory/cached") || is("swap/used") ||
      is("gpu/memory_used")) {
    return "bytes";
  }
  // A disk or network name needs its direction suffix: disk/sda/read is bytes_per_second, while
  // disk/sda alone gets no unit.
  if (under("disk/") && (ends("/read") || ends("/write"))) return "bytes_per_second";
  if (under("net/") && (ends("/down") || ends("/up"))) return "bytes_per_second";
  if (is("gpu/temperature") || is("sensors/hottest")) return "celsius";
  return "";
}

}  // namespace qv::history
