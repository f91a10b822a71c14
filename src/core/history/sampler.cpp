#include "history/sampler.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>
#include <unordered_map>

#include "hardware/gpu.hpp"
#include "hardware/gpu_amd.hpp"
#include "hardware/gpu_nvml.hpp"
#include "hardware/sensors.hpp"
#include "history/busiest.hpp"
#include "machine/memory.hpp"
#include "machine/total_usages.hpp"
#include "network/network.hpp"
#include "processes/details_parse.hpp"
#include "processes/process_dirs.hpp"
#include "processes/readers.hpp"
#include "processes/sampling.hpp"
#include "storage/disk_layout.hpp"
#include "system/descriptor_limit.hpp"

namespace qv::history {

namespace {

// The disk list (from /proc/partitions and sysfs) changes rarely; it is read again this often.
constexpr double kDiskListSeconds = 60;
// A machine without a graphics card is asked again this often (a card's driver may load late).
constexpr double kGpuProbeSeconds = 60;
constexpr size_t kMaxCommandBytes = 4096;

double per_second(uint64_t before, uint64_t after, double seconds) {
  if (after < before || seconds <= 0) return 0;
  return static_cast<double>(after - before) / seconds;
}

// Loop and RAM devices are files and memory seen as disks: recording them would only add flat
// series (a desktop with many snap packages has dozens of loop devices).
bool recorded_disk(const std::string& name) {
  return !name.starts_with("loop") && !name.starts_with("ram") && !name.starts_with("zram");
}

// The machine's processor time by mode, in seconds, from the first eight columns of the "cpu"
// line (guest time is counted in user and nice already).
void add_cpu_seconds(const StatCpuLine& line, std::vector<SeriesValue>& counters) {
  static constexpr std::array<const char*, 8> kModes = {"user",   "nice", "system",  "idle",
                                                        "iowait", "irq",  "softirq", "steal"};
  const double ticks_per_second = static_cast<double>(::sysconf(_SC_CLK_TCK));
  for (size_t i = 0; i < kModes.size() && i < line.columns.size(); ++i) {
    if (!line.columns[i]) continue;
    counters.push_back({std::string("cpu_seconds/") + kModes[i],
                        static_cast<double>(*line.columns[i]) / ticks_per_second});
  }
}

}  // namespace

// The cards' names are not recorded: no Vulkan instance is made for them.
Sampler::Sampler(SysRoot root, SharedSampler* shared, double max_age)
    : root_(std::move(root)),
      shared_(shared),
      max_age_(max_age),
      gpu_processes_(std::make_unique<GpuProcessCollector>(
          []() -> std::optional<std::string> { return std::nullopt; })) {
  if (!shared_) {
    auto taker = std::make_shared<ReadingTaker>(root_, kept_descriptor_budget(descriptor_limit()));
    own_ = std::make_unique<SharedSampler>(
        [taker](bool with_processes) { return taker->take(with_processes); },
        [this] { return clock_s_; });
    shared_ = own_.get();
  }
}

std::optional<Sample> Sampler::take(int64_t time_ms, double monotonic_s) {
  clock_s_ = monotonic_s;
  const double seconds = monotonic_s - last_monotonic_;
  auto reading = shared_->latest(max_age_, true);
  // Each sample has a reading of its own: a period that comes early (after a slow one) and
  // would find the previous sample's reading still fresh takes a new one.
  if (reading == previous_) reading = shared_->latest(0, true);
  Sample sample;
  // The time of the reading, which another consumer may have taken a little before this
  // period: the processor, memory and process figures are of that instant.
  const double age = std::max(0.0, shared_->now() - reading->monotonic_s);
  sample.time_ms = time_ms - std::llround(age * 1000);
  machine_figures(sample, *reading, seconds, monotonic_s);
  sample.processes = process_figures(*reading);
  previous_ = std::move(reading);
  const bool first = !primed_;
  primed_ = true;
  last_monotonic_ = monotonic_s;
  if (first) return std::nullopt;
  return sample;
}

void Sampler::machine_figures(Sample& sample, const Reading& reading, double seconds, double now) {
  auto& out = sample.machine;
  // The processor lines of the shared reading: the whole processor and each processor.
  uint64_t previous_total = cpu_total_;
  if (reading.cpu) {
    const StatCpuLines& lines = *reading.cpu;
    if (lines.all) add_cpu_seconds(*lines.all, sample.counters);
    auto times = cpu_times_of(lines);
    auto cpus = processor_times_of(lines);
    if (times.times) {
      uint64_t total = times.times->total;
      uint64_t idle = times.times->idle;
      if (primed_ && total > previous_total && idle >= cpu_idle_ &&
          idle - cpu_idle_ <= total - previous_total) {
        double span = static_cast<double>(total - previous_total);
        out.push_back({"cpu", static_cast<double>(span - static_cast<double>(idle - cpu_idle_)) *
                                  100.0 / span});
      }
      cpu_total_ = total;
      cpu_idle_ = idle;
    }
    if (primed_) {
      auto usages = cpu_usages(cpus_, cpus);
      for (size_t i = 0; i < cpus.size() && i < usages.size(); ++i) {
        out.push_back({"cpu/" + cpus[i].name.substr(3), static_cast<double>(usages[i])});
      }
    }
    cpus_ = std::move(cpus);
  }

  Memory memory = reading.meminfo ? parse_meminfo(*reading.meminfo) : Memory{};
  if (memory.total && memory.available) {
    out.push_back({"memory/used", static_cast<double>(*memory.total - *memory.available)});
  }
  if (memory.available) out.push_back({"memory/available", static_cast<double>(*memory.available)});
  if (memory.cached) out.push_back({"memory/cached", static_cast<double>(*memory.cached)});
  if (memory.swap_total && memory.swap_free) {
    out.push_back({"swap/used", static_cast<double>(*memory.swap_total - *memory.swap_free)});
  }

  // Disks: the list as get_disks groups it, the counters of /proc/diskstats.
  if (now - disks_listed_at_ >= kDiskListSeconds || !primed_) {
    disk_names_.clear();
    for (const auto& disk : get_disk_partition_info(root_)) {
      if (recorded_disk(disk.name)) disk_names_.push_back(disk.name);
    }
    disks_listed_at_ = now;
  }
  std::string error;
  auto stats = read_diskstats(root_, error);
  if (primed_ && stats && disk_stats_) {
    for (const auto& name : disk_names_) {
      auto before = disk_stats_->find(name);
      auto after = stats->find(name);
      if (before == disk_stats_->end() || after == stats->end()) continue;
      out.push_back({"disk/" + name + "/read",
                     per_second(before->second.read, after->second.read, seconds) * 512});
      out.push_back({"disk/" + name + "/write",
                     per_second(before->second.written, after->second.written, seconds) * 512});
    }
  }
  if (stats) {
    for (const auto& name : disk_names_) {
      auto now_counted = stats->find(name);
      if (now_counted == stats->end()) continue;
      sample.counters.push_back(
          {"disk/" + name + "/read_bytes", static_cast<double>(now_counted->second.read) * 512});
      sample.counters.push_back({"disk/" + name + "/written_bytes",
                                 static_cast<double>(now_counted->second.written) * 512});
    }
  }
  disk_stats_ = std::move(stats);

  // Network: the interfaces the network view lists.
  if (!interfaces_) {
    interfaces_ = NetworkInterfaces::read(root_);
  } else {
    interfaces_->refresh(root_);
    for (const auto& name : listed_interfaces(*interfaces_)) {
      const auto& c = interfaces_->interfaces().at(name);
      out.push_back(
          {"net/" + name + "/down", seconds > 0 ? static_cast<double>(c.received()) / seconds : 0});
      out.push_back({"net/" + name + "/up",
                     seconds > 0 ? static_cast<double>(c.transmitted()) / seconds : 0});
    }
  }
  for (const auto& name : listed_interfaces(*interfaces_)) {
    const auto& c = interfaces_->interfaces().at(name);
    sample.counters.push_back({"net/" + name + "/received_bytes", static_cast<double>(c.rx_bytes)});
    sample.counters.push_back(
        {"net/" + name + "/transmitted_bytes", static_cast<double>(c.tx_bytes)});
  }

  // The graphics card, as the GPU view finds it (its name is not needed, so no Vulkan).
  if (has_gpu_ || now - gpu_probed_at_ >= kGpuProbeSeconds || !primed_) {
    gpu_probed_at_ = now;
    std::optional<GpuInformations> gpu;
    if (has_nvidia_gpu()) gpu = get_nvidia_gpu_informations().info;
    if (!gpu && has_amd_gpu(root_)) {
      gpu = get_amd_gpu_informations(root_, [] { return std::optional<std::string>(); }).info;
    }
    has_gpu_ = gpu.has_value();
    if (gpu && primed_) {
      if (gpu->utilization)
        out.push_back({"gpu/utilization", static_cast<double>(*gpu->utilization)});
      if (gpu->memory_used)
        out.push_back({"gpu/memory_used", static_cast<double>(*gpu->memory_used)});
      if (gpu->temperature)
        out.push_back({"gpu/temperature", static_cast<double>(*gpu->temperature)});
    }
  }

  std::optional<double> hottest;
  for (const auto& chip : get_hwmon_data(root_)) {
    for (const auto& sensor : chip.sensors) {
      if (!hottest || sensor.value > *hottest) hottest = sensor.value;
    }
  }
  if (hottest) out.push_back({"sensors/hottest", *hottest});
}

std::vector<ProcessFigures> Sampler::process_figures(const Reading& now) {
  // Busy per process over every card; read on the first call too, which primes its counters.
  std::unordered_map<uint32_t, double> gpu;
  for (const auto& use : gpu_processes_->collect(root_)) {
    if (use.busy) gpu[static_cast<uint32_t>(use.pid)] += *use.busy;
  }
  const Reading* before = previous_.get();
  // The same reading twice (a shared one still fresh): no time passed between them.
  if (!primed_ || !before || before == &now) return {};
  // The machine's ticks at each reading; 0 where /proc/stat could not be read.
  const uint64_t total_before = before->cpu ? total_cpu_time_of(*before->cpu).total.value_or(0) : 0;
  const uint64_t total_now = now.cpu ? total_cpu_time_of(*now.cpu).total.value_or(0) : 0;
  const double seconds = now.monotonic_s - before->monotonic_s;

  std::vector<ProcessFigures> all;
  all.reserve(now.processes.size());
  for (const auto& p : now.processes) {
    ProcessFigures figures;
    figures.pid = p.pid;
    figures.start_time = p.stat.start_time;
    if (const auto* then = before->find(p.pid, p.stat.start_time)) {
      if (total_before > 0 && total_now > 0) {
        figures.cpu = cpu_share({then->stat.user, then->stat.system}, {p.stat.user, p.stat.system},
                                total_before, total_now)
                          .value_or(0);
      }
      figures.read = per_second(then->io.read_bytes, p.io.read_bytes, seconds);
      figures.write = per_second(then->io.write_bytes, p.io.write_bytes, seconds);
    }
    figures.memory = p.resident_kib.value_or(0) * 1024;
    if (auto busy = gpu.find(p.pid); busy != gpu.end()) figures.gpu = busy->second;
    all.push_back(std::move(figures));
  }
  if (all.empty()) return {};

  auto busiest = busiest_processes(std::move(all));
  // Names, users and command lines only for the processes kept.
  sysinfo::ProcFs proc(root_);
  std::string buffer;
  std::vector<ProcessFigures> kept;
  kept.reserve(busiest.size());
  for (auto& p : busiest) {
    if (const auto* entry = now.find(p.pid)) {
      p.name = entry->name;
      p.user = entry->user;
    }
    std::string id = std::to_string(p.pid);
    // The command line as the details panel reads it; a very long one is cut (it is stored once
    // per process, but it is only shown on hover).
    if (proc.read(id, "cmdline", buffer)) {
      p.command = parse_cmdline(std::string_view(buffer).substr(0, kMaxCommandBytes)).value_or("");
    }
    kept.push_back(std::move(p));
  }
  return kept;
}

}  // namespace qv::history
