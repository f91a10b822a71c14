#pragma once
// The processes using NVIDIA cards, through NVML: each process's share of the streaming
// multiprocessors, the video encoder and decoder since the previous reading, and the memory its
// contexts hold.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "hardware/gpu_nvml.hpp"

namespace qv {

struct NvmlProcessUse {
  uint32_t pid = 0;
  std::string card;  // the device's name, as get_gpu_informations gives it
  std::optional<double> sm, encoder, decoder;  // percent; absent when the card gave no sample
  std::optional<uint64_t> memory;              // bytes
};

// Per device index, the newest sample time already taken (microseconds since the epoch); the
// next reading asks only for samples after it. A device not in it yet is asked for the last
// second's samples.
using NvmlLastSeen = std::vector<unsigned long long>;

// Every device's processes: those in its compute or graphics lists (version 3 of those calls,
// version 2 when the library lacks it or answers FunctionNotFound) and those with utilization
// samples since `last_seen` (the mean of each process's samples). `now_us` is the wall clock in
// microseconds. A call that fails leaves its figures absent; it never fails the whole reading.
std::vector<NvmlProcessUse> read_nvml_processes(const nvml::Context& ctx, NvmlLastSeen& last_seen,
                                                unsigned long long now_us);

}  // namespace qv
