#include "metrics/exposition.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <optional>

#include "system/text.hpp"

namespace qv::metrics {

namespace {

// One metric family and which recorder series feed it: "name" exactly, or "prefix/X/suffix"
// with X the label's value (an empty suffix for "prefix/X").
struct Family {
  std::string_view metric;
  std::string_view help;
  std::string_view prefix;  // the whole series name when label is empty
  std::string_view suffix;
  std::string_view label;
  double divisor;  // 100: percent -> ratio
  std::string_view type = "gauge";
};

constexpr std::array kFamilies = {
    Family{"quorvane_cpu_busy_ratio", "Share of the time all processors were busy, from 0 to 1.",
           "cpu", "", "", 100},
    Family{"quorvane_cpu_core_busy_ratio",
           "Share of the time one logical processor was busy, from 0 to 1.", "cpu/", "", "cpu",
           100},
    Family{"quorvane_memory_used_bytes", "Memory in use: total less available.", "memory/used", "",
           "", 1},
    Family{"quorvane_memory_available_bytes", "Memory available for new programs without swapping.",
           "memory/available", "", "", 1},
    Family{"quorvane_memory_cached_bytes", "Memory holding the page cache.", "memory/cached", "",
           "", 1},
    Family{"quorvane_swap_used_bytes", "Swap space in use.", "swap/used", "", "", 1},
    Family{"quorvane_disk_read_bytes_per_second", "Bytes read from the disk per second.", "disk/",
           "/read", "device", 1},
    Family{"quorvane_disk_write_bytes_per_second", "Bytes written to the disk per second.", "disk/",
           "/write", "device", 1},
    Family{"quorvane_network_receive_bytes_per_second",
           "Bytes received on the network interface per second.", "net/", "/down", "interface", 1},
    Family{"quorvane_network_transmit_bytes_per_second",
           "Bytes sent on the network interface per second.", "net/", "/up", "interface", 1},
    Family{"quorvane_gpu_busy_ratio", "Share of the time the graphics card was busy, from 0 to 1.",
           "gpu/utilization", "", "", 100},
    Family{"quorvane_gpu_memory_used_bytes", "Graphics card memory in use.", "gpu/memory_used", "",
           "", 1},
    Family{"quorvane_gpu_temperature_celsius", "Temperature of the graphics card.",
           "gpu/temperature", "", "", 1},
    Family{"quorvane_sensor_hottest_celsius",
           "The highest temperature any hardware sensor reports.", "sensors/hottest", "", "", 1},
    // The kernel's own counters, so that rate() works over any scrape interval.
    Family{"quorvane_cpu_seconds_total",
           "Processor time of the whole machine since boot, in seconds, by mode.", "cpu_seconds/",
           "", "mode", 1, "counter"},
    Family{"quorvane_disk_read_bytes_total", "Bytes read from the disk since boot.", "disk/",
           "/read_bytes", "device", 1, "counter"},
    Family{"quorvane_disk_written_bytes_total", "Bytes written to the disk since boot.", "disk/",
           "/written_bytes", "device", 1, "counter"},
    Family{"quorvane_network_receive_bytes_total",
           "Bytes received on the network interface since it came up.", "net/", "/received_bytes",
           "interface", 1, "counter"},
    Family{"quorvane_network_transmit_bytes_total",
           "Bytes sent on the network interface since it came up.", "net/", "/transmitted_bytes",
           "interface", 1, "counter"},
};

// The label value when `series` belongs to `family`, "" for a family without a label, or
// nothing when it does not belong.
std::optional<std::string_view> match(const Family& family, std::string_view series) {
  if (family.label.empty()) {
    if (series == family.prefix) return std::string_view();
    return std::nullopt;
  }
  if (!series.starts_with(family.prefix) || !series.ends_with(family.suffix)) return std::nullopt;
  if (series.size() <= family.prefix.size() + family.suffix.size()) return std::nullopt;
  std::string_view value = series.substr(
      family.prefix.size(), series.size() - family.prefix.size() - family.suffix.size());
  // "cpu/0" is a core; "disk/sda/read" must not also be read as a core named "sda/read".
  if (value.find('/') != std::string_view::npos) return std::nullopt;
  return value;
}

void append_value(std::string& out, double value) {
  if (std::isnan(value)) {
    out += "NaN";
  } else if (std::isinf(value)) {
    out += value > 0 ? "+Inf" : "-Inf";
  } else {
    char buffer[32];
    // Whole numbers (byte counts, mostly) are written out in full, as a person reading the
    // page expects; the shortest form would give "4e+09".
    constexpr double kExact = 9007199254740992.0;  // 2^53: every whole double below is exact
    std::to_chars_result result;
    if (std::trunc(value) == value && std::fabs(value) < kExact) {
      result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(value));
    } else {
      result = std::to_chars(buffer, buffer + sizeof buffer, value);
    }
    out.append(buffer, result.ec == std::errc() ? result.ptr : buffer);
  }
}

}  // namespace

std::string escape_label_value(std::string_view value) {
  // The format is UTF-8, and one invalid byte makes a scraper refuse the whole text; Linux allows
  // any bytes but '/' in an interface's name.
  const std::string valid = replace_invalid_utf8(value);
  std::string out;
  out.reserve(valid.size());
  for (char c : valid) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '"') {
      out += "\\\"";
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out;
}

std::string exposition_text(int64_t time_ms, const std::vector<Figure>& figures) {
  std::string out;
  out.reserve(256 + figures.size() * 96);
  for (const Family& family : kFamilies) {
    bool started = false;
    for (const Figure& figure : figures) {
      auto label = match(family, figure.name);
      if (!label) continue;
      if (!started) {
        started = true;
        out.append("# HELP ").append(family.metric).append(" ").append(family.help).append("\n");
        out.append("# TYPE ").append(family.metric).append(" ").append(family.type).append("\n");
      }
      out.append(family.metric);
      if (!family.label.empty()) {
        out.append("{").append(family.label).append("=\"");
        out.append(escape_label_value(*label)).append("\"}");
      }
      out.push_back(' ');
      append_value(out, figure.value / family.divisor);
      out.push_back('\n');
    }
  }
  out.append(
      "# HELP quorvane_sample_timestamp_seconds When the figures above were sampled, in seconds "
      "since the Unix epoch.\n"
      "# TYPE quorvane_sample_timestamp_seconds gauge\n"
      "quorvane_sample_timestamp_seconds ");
  append_value(out, static_cast<double>(time_ms) / 1000.0);
  out.push_back('\n');
  return out;
}

}  // namespace qv::metrics
