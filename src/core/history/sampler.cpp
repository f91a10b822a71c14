#include "history/sampler.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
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

const sysinfo::ProcessInfo* find_process(const std::vector<sysinfo::ProcessInfo>& list,
                                         uint32_t pid) {
  auto it = std::lower_bound(list.begin(), list.end(), pid,
                             [](const sysinfo::ProcessInfo& p, uint32_t id) { return p.pid < id; });
  if (it == list.end() || it->pid != pid || !it->present) return nullptr;
  return &*it;
}

}  // namespace

// The cards' names are not recorded: no Vulkan instance is made for them.
Sampler::Sampler(SysRoot root)
    : root_(std::move(root)),
      gpu_processes_(std::make_unique<GpuProcessCollector>(
          []() -> std::optional<std::string> { return std::nullopt; })) {}

std::optional<Sample> Sampler::take(int64_t time_ms, double monotonic_s) {
  const double seconds = monotonic_s - last_monotonic_;
  Sample sample;
  sample.time_ms = time_ms;
  machine_figures(sample, seconds, monotonic_s);
  sample.processes = process_figures(seconds, process_cpu_total_);
  const bool first = !primed_;
  primed_ = true;
  last_monotonic_ = monotonic_s;
  if (first) return std::nullopt;
  return sample;
}

void Sampler::machine_figures(Sample& sample, double seconds, double now) {
  auto& out = sample.machine;
  // /proc/stat read and parsed once: the whole processor, each processor, and the total the
  // process shares use.
  uint64_t previous_total = cpu_total_;
  process_cpu_total_ = 0;
  if (auto stat_text = root_.read("/proc/stat")) {
    const StatCpuLines lines = parse_stat_cpu_lines(*stat_text);
    if (lines.all) add_cpu_seconds(*lines.all, sample.counters);
    process_cpu_total_ = total_cpu_time_of(lines).total.value_or(0);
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

  Memory memory = get_mem_info(root_);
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

std::vector<ProcessFigures> Sampler::process_figures(double seconds, uint64_t cpu_total) {
  sysinfo::ProcFs proc(root_);
  auto ids = proc.pids();
  sysinfo::ProcessSnapshot snapshot(proc, ids);
  snapshot.refresh();
  const uint64_t previous_total = previous_cpu_total_;
  // Busy per process over every card; read on the first call too, which primes its counters.
  std::unordered_map<uint32_t, double> gpu;
  for (const auto& use : gpu_processes_->collect(root_)) {
    if (use.busy) gpu[static_cast<uint32_t>(use.pid)] += *use.busy;
  }

  std::vector<ProcessFigures> all;
  std::string buffer;
  buffer.reserve(4096);
  if (primed_) {
    all.reserve(snapshot.processes().size());
    for (const auto& now : snapshot.processes()) {
      if (!now.present) continue;
      ProcessFigures p;
      p.pid = now.pid;
      p.start_time = now.stat.start_time;
      const auto* before = find_process(processes_, now.pid);
      if (before && before->stat.start_time == now.stat.start_time) {
        p.cpu = cpu_share({before->stat.user, before->stat.system},
                          {now.stat.user, now.stat.system}, previous_total, cpu_total)
                    .value_or(0);
        p.read = per_second(before->io.read_bytes, now.io.read_bytes, seconds);
        p.write = per_second(before->io.write_bytes, now.io.write_bytes, seconds);
      }
      std::string id = std::to_string(now.pid);
      p.memory = get_proc_mem(proc, id, buffer).value_or(0) * 1024;
      if (auto busy = gpu.find(now.pid); busy != gpu.end()) p.gpu = busy->second;
      all.push_back(std::move(p));
    }
  }
  processes_ = snapshot.processes();
  previous_cpu_total_ = cpu_total;
  if (all.empty()) return {};

  auto busiest = busiest_processes(std::move(all));
  // Names, users and command lines only for the processes kept.
  auto users = UserNames::read(root_);
  std::vector<ProcessFigures> kept;
  kept.reserve(busiest.size());
  for (auto& p : busiest) {
    std::string id = std::to_string(p.pid);
    auto status = read_proc_status_file(proc, id, users, buffer);
    if (!status) continue;  // ended since the snapshot
    p.name = std::move(status->name);
    p.user = std::move(status->user);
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
