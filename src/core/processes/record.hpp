#pragma once
// The row of the process table and the unit texts in which it carries sizes and speeds.
#include <cstdint>
#include <optional>
#include <string>

#include "system/json.hpp"

namespace qv {

struct Process {
  std::string pid;
  std::optional<std::string> name;
  std::optional<std::string> ppid;
  std::optional<std::string> state;
  std::optional<std::string> user;
  std::optional<std::string> memory;
  std::optional<std::string> cpu_usage;
  std::optional<std::string> read_disk_usage;
  std::optional<std::string> write_disk_usage;
  std::optional<std::string> read_disk_speed;
  std::optional<std::string> write_disk_speed;
};

Json to_json(const Process& p);
// Appends the row as a JSON object to `out`: the same text as the compact dump of to_json(p).
void append_json(std::string& out, const Process& p);
// Reads a row back as the page sends it: an object with a text `pid` (the other ten keys may be
// missing or null, unknown keys are ignored) or an array of the eleven values in order. On
// failure gives nothing and the decoder's description in `problem`.
std::optional<Process> process_from_json(const Json& j, std::string& problem);

// Resident size in KiB: "976.56 Mb". Decimal thresholds (above 1,000 and 1,000,000 KiB),
// binary divisions; whole KiB below.
std::string memory_text(uint64_t kib);
// Cumulative bytes: "1.50 Kb". Binary thresholds, strictly above; two decimals even for bytes.
std::string byte_total_text(uint64_t bytes);
// Bytes per second: "1.00 Kb/s". Binary thresholds, at or above.
std::string speed_text(double bytes_per_second);

}  // namespace qv
