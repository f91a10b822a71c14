#include "machine/cpu.hpp"

#include <chrono>

#include "hardware/sensors.hpp"
#include "system/program_output.hpp"
#include "system/text.hpp"

namespace qv {

namespace {

// lscpu is a local program that answers in milliseconds; one that hangs (a stuck sysfs read, a
// broken wrapper) must not hold a worker and the page's processor view for ever.
constexpr std::chrono::milliseconds kLscpuLimit{2000};

// The base or maximum clock of processor 0 in kHz, read from its cpufreq file on every call (the
// kernel may change them); when the file is missing, lscpu's minimum or maximum in MHz stands in,
// converted to kHz.
std::optional<std::string> clock_khz(const SysRoot& root, LscpuReport& lscpu,
                                     std::string_view cpufreq_file, std::string_view lscpu_label) {
  if (auto text = root.read(std::string("/sys/devices/system/cpu/cpu0/cpufreq/") +
                            std::string(cpufreq_file))) {
    return std::string(trim(*text));
  }
  const auto report = lscpu.output();
  if (!report) return std::nullopt;
  return lscpu_khz(*report, lscpu_label);
}

}  // namespace

std::optional<std::string> LscpuReport::output() {
  std::lock_guard lock(mutex_);
  if (!taken_) {
    output_ = program_output("lscpu", {}, kLscpuLimit);
    taken_ = true;
  }
  return output_;
}

void LscpuReport::forget() {
  std::lock_guard lock(mutex_);
  taken_ = false;
  output_.reset();
}

LscpuReport& process_lscpu_report() {
  static LscpuReport report;
  return report;
}

Json to_json(const CpuInformations& info) {
  Json j = Json::object();
  j["name"] = or_null(info.name);
  j["socket"] = or_null(info.socket);
  j["cores"] = or_null(info.cores);
  j["threads"] = or_null(info.threads);
  j["usage"] = or_null(info.usage);
  j["current_speed"] = or_null(info.current_speed);
  j["base_speed"] = or_null(info.base_speed);
  j["max_speed"] = or_null(info.max_speed);
  j["virtualization"] = or_null(info.virtualization);
  j["uptime"] = or_null(info.uptime);
  j["temperature"] = or_null(info.temperature);
  return j;
}

std::optional<CpuInformations> read_cpu_description(const SysRoot& root, LscpuReport& lscpu) {
  CpuInformations out;
  out.base_speed = clock_khz(root, lscpu, "base_frequency", "CPU min MHz:");
  out.max_speed = clock_khz(root, lscpu, "cpuinfo_max_freq", "CPU max MHz:");

  auto cpuinfo_text = root.read("/proc/cpuinfo");
  if (!cpuinfo_text) return std::nullopt;
  CpuInfo info = parse_cpuinfo(*cpuinfo_text);
  if (!info.name || !info.cores || !info.threads) return std::nullopt;
  out.name = std::move(info.name);
  out.cores = std::move(info.cores);
  out.threads = std::move(info.threads);
  out.socket = std::to_string(info.packages.size());
  out.current_speed = mean_clock_ghz(info.clocks_mhz);
  out.virtualization = std::move(info.virtualization);

  auto uptime_text = root.read("/proc/uptime");
  if (!uptime_text) return std::nullopt;
  out.uptime = format_uptime(*uptime_text);
  if (!out.uptime) return std::nullopt;

  out.temperature = pick_cpu_temperature(get_hwmon_data(root));
  return out;
}

}  // namespace qv
