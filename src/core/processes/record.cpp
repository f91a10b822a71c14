/*
 * Converts rows of the process table between the list's numeric form (ProcessRow), the page's text
 * form (Process) and JSON. to_process formats the figures with the unit texts below. to_json and
 * append_json write pid, then the ten optional texts in kOptionalFields order, then start_ticks.
 * process_from_json reads a row back from either an object or an eleven-element array. The one
 * table of member pointers keeps the keys and their order the same across the writers and the
 * reader.
 */
#include "processes/record.hpp"

#include <array>

#include "protocol/decode.hpp"
#include "system/json_write.hpp"
#include "system/text.hpp"

namespace qv {

namespace {

using Field = std::optional<std::string> Process::*;
// The array form of process_from_json relies on this order: element i + 1 of the array fills entry
// i here.
constexpr std::array<std::pair<const char*, Field>, 10> kOptionalFields = {{
    {"name", &Process::name},
    {"ppid", &Process::ppid},
    {"state", &Process::state},
    {"user", &Process::user},
    {"memory", &Process::memory},
    {"cpu_usage", &Process::cpu_usage},
    {"read_disk_usage", &Process::read_disk_usage},
    {"write_disk_usage", &Process::write_disk_usage},
    {"read_disk_speed", &Process::read_disk_speed},
    {"write_disk_speed", &Process::write_disk_speed},
}};

// Anything that is not a JSON string, such as a numeric pid, fails with the decoder's type
// description in `problem`.
bool read_text(const Json& v, std::string& out, std::string& problem) {
  if (!v.is_string()) {
    problem = invalid_type(v, "a string");
    return false;
  }
  out = v.get<std::string>();
  return true;
}

// A null leaves `out` as it was, which is nothing for a freshly made Process; any other non-string
// value fails the whole row.
bool read_optional(const Json& v, std::optional<std::string>& out, std::string& problem) {
  if (v.is_null()) return true;
  std::string text;
  if (!read_text(v, text, problem)) return false;
  out = std::move(text);
  return true;
}

}  // namespace

Json to_json(const Process& p) {
  Json j = Json::object();
  j["pid"] = p.pid;
  for (const auto& [key, field] : kOptionalFields) {
    const auto& value = p.*field;
    j[key] = or_null(value);
  }
  j["start_ticks"] = or_null(p.start_ticks);
  return j;
}

void append_json(std::string& out, const Process& p) {
  out += "{\"pid\":";
  append_json_string(out, p.pid);
  for (const auto& [key, field] : kOptionalFields) {
    out += ",\"";
    out += key;
    out += "\":";
    const auto& value = p.*field;
    if (value) {
      append_json_string(out, *value);
    } else {
      out += "null";
    }
  }
  out += ",\"start_ticks\":";
  // start_ticks is written as a bare number, unlike the quoted text fields before it.
  out += p.start_ticks ? std::to_string(*p.start_ticks) : "null";
  out += '}';
}

std::optional<Process> process_from_json(const Json& j, std::string& problem) {
  Process p;
  if (j.is_array()) {
    // The pid plus the ten optional texts make eleven; the array carries no start, so start_ticks
    // stays nothing.
    if (j.size() != 11) {
      problem = invalid_length(j.size(), struct_with_elements("Process", 11));
      return std::nullopt;
    }
    if (!read_text(j[0], p.pid, problem)) return std::nullopt;
    for (size_t i = 0; i < kOptionalFields.size(); ++i) {
      if (!read_optional(j[i + 1], p.*kOptionalFields[i].second, problem)) return std::nullopt;
    }
    return p;
  }
  if (!j.is_object()) {
    problem = invalid_type(j, struct_named("Process"));
    return std::nullopt;
  }
  auto pid = j.find("pid");
  if (pid == j.end()) {
    problem = missing_field("pid");
    return std::nullopt;
  }
  if (!read_text(*pid, p.pid, problem)) return std::nullopt;
  for (const auto& [key, field] : kOptionalFields) {
    auto it = j.find(key);
    // A missing key is treated like null and leaves the field nothing.
    if (it != j.end() && !read_optional(*it, p.*field, problem)) return std::nullopt;
  }
  // A null start_ticks counts as absent; any other value must decode as an unsigned 64-bit number
  // or the row is refused.
  if (auto it = j.find("start_ticks"); it != j.end() && !it->is_null()) {
    p.start_ticks = decode_u64(*it, problem);
    if (!p.start_ticks) return std::nullopt;
  }
  return p;
}

Process to_process(const ProcessRow& row) {
  Process p;
  p.pid = row.pid;
  p.name = row.name;
  p.ppid = row.ppid;
  p.state = row.state;
  p.user = row.user;
  // memory always gets a text, "N/A" without a size, and both totals always get a text; the share
  // and the speeds stay nothing when they were not sampled.
  p.memory = row.memory_kib ? memory_text(*row.memory_kib) : "N/A";
  if (row.cpu_share) p.cpu_usage = fixed(*row.cpu_share, 2);
  p.read_disk_usage = byte_total_text(row.read_total);
  p.write_disk_usage = byte_total_text(row.write_total);
  if (row.read_speed) p.read_disk_speed = speed_text(*row.read_speed);
  if (row.write_speed) p.write_disk_speed = speed_text(*row.write_speed);
  p.start_ticks = row.start_ticks;
  return p;
}

std::string memory_text(uint64_t kib) {
  // Thresholds are decimal but divisions are binary, so values under 1 can appear: 1,001 KiB gives
  // "0.98 Mb" and 1,000,001 KiB gives "0.95 Gb".
  if (kib > 1'000'000) return fixed(static_cast<double>(kib) / 1024.0 / 1024.0, 2) + " Gb";
  if (kib > 1'000) return fixed(static_cast<double>(kib) / 1024.0, 2) + " Mb";
  return std::to_string(kib) + " Kb";
}

std::string byte_total_text(uint64_t bytes) {
  constexpr uint64_t kKb = 1024, kMb = kKb * 1024, kGb = kMb * 1024;
  double b = static_cast<double>(bytes);
  // Strictly above: exactly 1024 bytes stays "1024.00 B".
  if (bytes > kGb) return fixed(b / static_cast<double>(kGb), 2) + " Gb";
  if (bytes > kMb) return fixed(b / static_cast<double>(kMb), 2) + " Mb";
  if (bytes > kKb) return fixed(b / static_cast<double>(kKb), 2) + " Kb";
  return fixed(b, 2) + " B";
}

std::string speed_text(double v) {
  constexpr double kKb = 1024.0, kMb = kKb * 1024.0, kGb = kMb * 1024.0;
  // At or above: 1024.0 bytes per second gives "1.00 Kb/s".
  if (v >= kGb) return fixed(v / kGb, 2) + " Gb/s";
  if (v >= kMb) return fixed(v / kMb, 2) + " Mb/s";
  if (v >= kKb) return fixed(v / kKb, 2) + " Kb/s";
  return fixed(v, 2) + " B/s";
}

}  // namespace qv
