#pragma once
// The row of the process table: as the list builds it, with sizes, shares and speeds as
// numbers; and as the page receives and sends it back, with the unit texts the answer writes.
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
  // When the process started, in clock ticks after boot (field 22 of its stat): with the id it
  // names one process, so a signal sent with it cannot reach a later process under the same id.
  std::optional<uint64_t> start_ticks;
};

// One row as the list builds it. The words are as read; the figures are numbers, which the
// answer writes with the unit texts below (to_process).
struct ProcessRow {
  std::string pid;
  std::string name;
  std::string ppid;
  std::string user;
  std::string state;
  std::optional<uint64_t> memory_kib;   // resident size; nothing when statm cannot be read
  std::optional<double> cpu_share;      // percent of all processors' time over the second
  uint64_t read_total = 0;              // bytes read since the process started
  uint64_t write_total = 0;             // bytes written
  std::optional<double> read_speed;     // bytes read per second; nothing when not sampled
  std::optional<double> write_speed;    // bytes written per second
  std::optional<uint64_t> start_ticks;  // clock ticks after boot; nothing when stat is unreadable
};
// The row as the answer writes it: memory text ("N/A" without a size), the share with two
// decimals, byte-total and speed texts.
Process to_process(const ProcessRow& row);

Json to_json(const Process& p);
// Appends the row as a JSON object to `out`: the same text as the compact dump of to_json(p).
void append_json(std::string& out, const Process& p);
// Reads a row back as the page sends it: an object with a text `pid` (the other keys may be
// missing or null, unknown keys are ignored; `start_ticks` is a whole number) or an array of the
// eleven text values in order, without a start. On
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
