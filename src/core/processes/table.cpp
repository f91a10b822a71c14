/*
 * Builds the table rows from two readings. Each process of `now` is matched with the same process
 * in `before` by id and start time. CPU shares come from both readings' whole-machine CPU totals,
 * and disk speeds from io counter growth divided by the seconds between the two stamps.
 */
#include "processes/table.hpp"

#include <string>

#include "processes/readers.hpp"
#include "processes/sampling.hpp"
#include "system/text.hpp"

namespace qv {

namespace {

std::optional<uint64_t> cpu_total(const Reading* reading) {
  if (!reading || !reading->cpu) return std::nullopt;
  return total_cpu_time_of(*reading->cpu).total;
}

// A counter that fell gives 0 rather than an unsigned wrap; before 500, after 300 gives 0.0.
double growth(uint64_t before, uint64_t after) {
  return after > before ? static_cast<double>(after - before) : 0.0;
}

}  // namespace

std::vector<ProcessRow> process_rows(const Reading& now, const Reading* before) {
  const auto total_now = cpu_total(&now);
  const auto total_before = cpu_total(before);
  // Without `before` this is 0, and the `seconds > 0` check below then skips the speeds instead of
  // dividing by zero.
  const double seconds = before ? now.monotonic_s - before->monotonic_s : 0;
  std::vector<ProcessRow> rows;
  rows.reserve(now.processes.size());
  for (const auto& p : now.processes) {
    ProcessRow row;
    row.pid = std::to_string(p.pid);
    row.name = p.name;
    row.ppid = replace_invalid_utf8(p.stat.ppid);
    row.user = p.user;
    row.state = state_word(p.stat.state);
    row.start_ticks = p.stat.start_time;
    row.memory_kib = p.resident_kib;
    row.read_total = p.io.read_bytes;
    row.write_total = p.io.write_bytes;
    // Matching on start time too keeps a reused id from being measured against the process that
    // ended.
    const ProcessEntry* earlier = before ? before->find(p.pid, p.stat.start_time) : nullptr;
    if (earlier) {
      if (total_now && total_before) {
        row.cpu_share = cpu_share({earlier->stat.user, earlier->stat.system},
                                  {p.stat.user, p.stat.system}, *total_before, *total_now);
      }
      if (seconds > 0) {
        // For example, read bytes of 1000 then 5000 with 2 s between the readings give 2000 bytes
        // per second.
        row.read_speed = growth(earlier->io.read_bytes, p.io.read_bytes) / seconds;
        row.write_speed = growth(earlier->io.write_bytes, p.io.write_bytes) / seconds;
      }
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace qv
