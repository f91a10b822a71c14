#pragma once
// The Prometheus text exposition format (version 0.0.4) of one recorded instant: machine
// figures only, one family per kind of figure, with HELP and TYPE lines: gauges for the
// recorder's figures, counters for the kernel's cumulative ones. Per-process
// figures are never exported: a fleet's series would grow with every process that ever ran.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv::metrics {

// One figure of the machine under the recorder's series name ("cpu", "cpu/0", "memory/used",
// "disk/sda/read", "net/eth0/up", "gpu/temperature", "sensors/hottest", ...) in the recorder's
// unit (percent, bytes, bytes per second, degrees Celsius), or one of its counters
// ("cpu_seconds/user", "disk/sda/read_bytes", "net/eth0/received_bytes", ...).
struct Figure {
  std::string name;
  double value = 0;
};

// The Content-Type of the text.
inline constexpr char kContentType[] = "text/plain; version=0.0.4; charset=utf-8";

// The exposition of one instant taken at `time_ms` (milliseconds since the Unix epoch). Percent
// figures become ratios from 0 to 1 (Prometheus' base units); series the exporter does not know
// are left out. Families come in a fixed order, their samples in the order given.
std::string exposition_text(int64_t time_ms, const std::vector<Figure>& figures);

// A label value as the format writes it between quotes: valid UTF-8 (U+FFFD for each invalid
// sequence, as the JSON answers have it), with backslash, double quote and line feed escaped.
std::string escape_label_value(std::string_view value);

}  // namespace qv::metrics
