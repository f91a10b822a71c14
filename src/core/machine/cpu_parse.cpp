/*
 * Pure text parsers: they take text or numbers already read and return optional results, touching
 * no files.
 */
#include "machine/cpu_parse.hpp"

#include <algorithm>
#include <cmath>

#include "system/text.hpp"

namespace qv {

namespace {

// The second of the pieces the line splits into at every colon, trimmed.
std::optional<std::string> second_piece(std::string_view line) {
  // "model name : Intel(R) Core(TM) i7 @ 1.90GHz" gives "Intel(R) Core(TM) i7 @ 1.90GHz". A second
  // colon ends the piece, and a line without a colon gives nothing.
  size_t first = line.find(':');
  if (first == std::string_view::npos) return std::nullopt;
  std::string_view rest = line.substr(first + 1);
  return std::string(trim(rest.substr(0, rest.find(':'))));
}

}  // namespace

CpuInfo parse_cpuinfo(std::string_view text) {
  CpuInfo info;
  for (std::string_view line : split_lines(text)) {
    if (line.starts_with("model name")) {
      if (auto v = second_piece(line)) info.name = std::move(v);
    } else if (line.starts_with("cpu cores")) {
      if (auto v = second_piece(line)) info.cores = std::move(v);
    } else if (line.starts_with("siblings")) {
      if (auto v = second_piece(line)) info.threads = std::move(v);
    } else if (line.find("cpu MHz") != std::string_view::npos) {
      if (auto v = second_piece(line)) {
        auto mhz = to_double(*v);
        if (mhz && std::isfinite(*mhz)) info.clocks_mhz.push_back(*mhz);
      }
    } else if (line.starts_with("flags")) {
      // The spaces around each flag keep a longer flag name that contains "vmx" or "svm" from
      // counting.
      bool hardware_virt = line.find(" vmx ") != std::string_view::npos ||
                           line.find(" svm ") != std::string_view::npos;
      info.virtualization = hardware_virt ? "Enabled" : "Disabled";
    } else if (line.starts_with("physical id")) {
      if (auto v = second_piece(line)) {
        // Linear search keeps each physical id once; the socket count is the number of ids kept.
        if (std::find(info.packages.begin(), info.packages.end(), *v) == info.packages.end()) {
          info.packages.push_back(std::move(*v));
        }
      }
    }
  }
  return info;
}

std::optional<std::string> mean_clock_ghz(const std::vector<double>& clocks_mhz) {
  if (clocks_mhz.empty()) return std::nullopt;
  double sum = 0;
  for (double c : clocks_mhz) sum += c;
  // One clock of 2112.006 MHz gives 2.112006 GHz, written "2.11".
  return fixed(sum / static_cast<double>(clocks_mhz.size()) / 1000.0, 2);
}

std::optional<std::string> format_uptime(std::string_view proc_uptime) {
  auto words = split_words(proc_uptime);
  if (words.empty()) return std::nullopt;
  auto seconds = to_double(words[0]);
  if (!seconds || !std::isfinite(*seconds)) return std::nullopt;
  // Whole seconds; beyond 2^63 s the uptime is not a real one, but still must not overflow.
  double whole = std::clamp(std::floor(*seconds), 0.0, 9.2e18);
  auto total = static_cast<uint64_t>(whole);
  auto two = [](uint64_t v) { return v < 10 ? "0" + std::to_string(v) : std::to_string(v); };
  // Hours are not capped at two digits: 360000 s gives "100:00:00".
  return two(total / 3600) + ":" + two(total % 3600 / 60) + ":" + two(total % 60);
}

std::optional<std::string> lscpu_khz(std::string_view lscpu_output, std::string_view label) {
  for (std::string_view line : split_lines(lscpu_output)) {
    if (!line.starts_with(label)) continue;
    auto mhz = to_double(trim(line.substr(label.size())));
    // The 1e12 MHz bound keeps the value times 1000 well inside uint64_t; "800.5" gives "800500".
    if (!mhz || !std::isfinite(*mhz) || *mhz < 0 || *mhz > 1e12) return std::nullopt;
    return std::to_string(static_cast<uint64_t>(std::llround(*mhz * 1000.0)));
  }
  return std::nullopt;
}

std::optional<int64_t> mean_usage(const std::vector<float>& usages) {
  if (usages.empty()) return std::nullopt;
  double sum = 0;
  for (float u : usages) sum += static_cast<double>(u);
  double mean = sum / static_cast<double>(usages.size());
  // A NaN usage makes the sum, and so the mean, NaN. The clamp below keeps an infinite mean inside
  // int64_t.
  if (std::isnan(mean)) return 0;
  return static_cast<int64_t>(std::clamp(std::trunc(mean), -9.2e18, 9.2e18));
}

std::optional<std::string> pick_cpu_temperature(const std::vector<HwMonData>& chips) {
  for (const auto& chip : chips) {
    for (const auto& s : chip.sensors) {
      // The first match wins, in chip order and then sensor order within each chip.
      if (s.name.find("core") != std::string::npos || s.name.find("Package") != std::string::npos) {
        return fixed(static_cast<double>(s.value), 1) + " °C";
      }
    }
  }
  return std::nullopt;
}

}  // namespace qv
