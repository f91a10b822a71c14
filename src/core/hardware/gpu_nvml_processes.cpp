/*
 * Lists, for every device NVML counts, the processes in its compute and graphics lists and in its
 * utilization samples, merged into one entry per process id on that device. fill_array drives each
 * count-then-fill call, running picks version 3 or 2 of a list, and device_name gives the name
 * that every entry of a device carries. The caller's last_seen vector is read and written here,
 * one slot per device index, so each reading asks a card only for samples newer than those already
 * taken.
 */
#include "hardware/gpu_nvml_processes.hpp"

#include <cstring>
#include <map>

namespace qv {

namespace {

using ProcessList = int (*)(nvml::DeviceHandle, unsigned int*, nvml::ProcessInfo*);

// Calls a "count, then fill" NVML function until the array is large enough: the list may grow
// between the calls. Nothing when the call fails otherwise.
template <class Entry, class Call>
std::optional<std::vector<Entry>> fill_array(Call call) {
  std::vector<Entry> entries;
  unsigned int count = 0;
  for (int attempt = 0; attempt < 4; ++attempt) {
    int status = call(entries.empty() ? nullptr : entries.data(), &count);
    if (status == nvml::kSuccess) {
      // The first call passes no buffer and a count of 0, so it reports the size needed; the min
      // keeps a count larger than the buffer from adding empty entries. Example: 5 needed gives 13
      // slots, the next call answers 5, and the vector is cut to 5.
      entries.resize(std::min<size_t>(count, entries.size()));
      return entries;
    }
    if (status != nvml::kInsufficientSize) return std::nullopt;
    entries.assign(count + 8, Entry{});  // room for a few that start meanwhile
    count = static_cast<unsigned int>(entries.size());
  }
  return std::nullopt;
}

// One running-process list, version 3 first.
std::optional<std::vector<nvml::ProcessInfo>> running(nvml::DeviceHandle device, ProcessList v3,
                                                      ProcessList v2) {
  auto with = [device](ProcessList fn) {
    return fill_array<nvml::ProcessInfo>(
        [&](nvml::ProcessInfo* out, unsigned int* count) { return fn(device, count, out); });
  };
  if (v3 != nullptr) {
    unsigned int count = 0;
    // The probe's own answer is dropped: any status but FunctionNotFound, even a failure, commits
    // to version 3.
    if (v3(device, &count, nullptr) != nvml::kFunctionNotFound) return with(v3);
  }
  if (v2 != nullptr) return with(v2);
  return std::nullopt;
}

std::optional<std::string> device_name(const nvml::Functions& f, nvml::DeviceHandle device) {
  if (f.device_get_name == nullptr) return std::nullopt;
  char buffer[nvml::kNameBufferSize] = {};
  if (f.device_get_name(device, buffer, sizeof buffer) != nvml::kSuccess) return std::nullopt;
  // Only a terminator inside the buffer lets the string constructor stop within it.
  if (std::memchr(buffer, '\0', sizeof buffer) == nullptr) return std::nullopt;
  return std::string(buffer);
}

}  // namespace

std::vector<NvmlProcessUse> read_nvml_processes(const nvml::Context& ctx, NvmlLastSeen& last_seen,
                                                unsigned long long now_us) {
  const nvml::Functions& f = ctx.fn();
  std::vector<NvmlProcessUse> out;
  unsigned int count = 0;
  if (f.device_get_count_v2 == nullptr || f.device_get_handle_by_index_v2 == nullptr ||
      f.device_get_count_v2(&count) != nvml::kSuccess) {
    return out;
  }
  // New device indices start at 0, meaning no sample taken yet; slots past the count are dropped.
  last_seen.resize(count, 0);
  for (unsigned int index = 0; index < count; ++index) {
    nvml::DeviceHandle device = nullptr;
    if (f.device_get_handle_by_index_v2(index, &device) != nvml::kSuccess) continue;
    auto name = device_name(f, device);
    if (!name) continue;
    std::map<uint32_t, NvmlProcessUse> uses;
    // Creates the entry on first sight, so a process from any source is listed once per device.
    auto use_of = [&](uint32_t pid) -> NvmlProcessUse& {
      NvmlProcessUse& use = uses[pid];
      use.pid = pid;
      use.card = *name;
      return use;
    };

    // A process in both lists (a graphics context and a compute one) is one entry; the larger
    // figure is kept, as both may report the same memory.
    for (auto [v3, v2] : {std::pair{f.device_get_compute_running_processes_v3,
                                    f.device_get_compute_running_processes_v2},
                          std::pair{f.device_get_graphics_running_processes_v3,
                                    f.device_get_graphics_running_processes_v2}}) {
      auto list = running(device, v3, v2);
      if (!list) continue;
      for (const auto& p : *list) {
        NvmlProcessUse& use = use_of(p.pid);
        // The entry already exists by now, so a process whose memory NVML cannot give is still
        // listed, with memory absent.
        if (p.used_memory == nvml::kValueNotAvailable) continue;
        use.memory = std::max<uint64_t>(use.memory.value_or(0), p.used_memory);
      }
    }

    if (f.device_get_process_utilization != nullptr) {
      unsigned long long since = last_seen[index];
      // Example: a new device read at now_us 5000000 asks for samples after 4000000.
      if (since == 0) since = now_us > 1000000 ? now_us - 1000000 : 0;
      auto samples = fill_array<nvml::ProcessUtilizationSample>(
          [&](nvml::ProcessUtilizationSample* buffer, unsigned int* n) {
            return f.device_get_process_utilization(device, buffer, n, since);
          });
      // The mean of each process's samples since the last reading.
      struct Mean {
        double sm = 0, encoder = 0, decoder = 0;
        int n = 0;
      };
      std::map<uint32_t, Mean> means;
      unsigned long long newest = since;
      for (const auto& s : samples.value_or(std::vector<nvml::ProcessUtilizationSample>{})) {
        Mean& m = means[s.pid];
        m.sm += s.sm;
        m.encoder += s.encoder;
        m.decoder += s.decoder;
        ++m.n;
        newest = std::max(newest, s.time_stamp);
      }
      // When the call fails or returns nothing, newest stays at since, so a new device's slot
      // takes the one-second-back value rather than staying 0.
      last_seen[index] = newest;
      for (const auto& [pid, m] : means) {
        NvmlProcessUse& use = use_of(pid);
        // n is at least 1, since a Mean exists only once a sample is added. Example: samples of 40
        // and 60 give sm 50.
        use.sm = m.sm / m.n;
        use.encoder = m.encoder / m.n;
        use.decoder = m.decoder / m.n;
      }
    }
    // Entries come out by ascending pid within a device, and devices in index order.
    for (auto& [pid, use] : uses) out.push_back(std::move(use));
  }
  return out;
}

}  // namespace qv
