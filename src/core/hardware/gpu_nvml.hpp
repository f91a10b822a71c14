#pragma once
// NVIDIA cards through NVML, NVIDIA's management library, loaded at run time. The few types,
// status codes and functions used here are declared by hand below; the library itself is only
// present on machines with NVIDIA's driver.
#include <memory>
#include <optional>
#include <string>

#include "hardware/gpu.hpp"

namespace qv {

namespace nvml {

// Status codes returned by every NVML function.
enum Status : int {
  kSuccess = 0,
  kUninitialized = 1,
  kInvalidArgument = 2,
  kNotSupported = 3,
  kNoPermission = 4,
  kAlreadyInitialized = 5,
  kNotFound = 6,
  kInsufficientSize = 7,
  kInsufficientPower = 8,
  kDriverNotLoaded = 9,
  kTimeout = 10,
  kIrqIssue = 11,
  kLibraryNotFound = 12,
  kFunctionNotFound = 13,
  kCorruptedInforom = 14,
  kGpuIsLost = 15,
  kResetRequired = 16,
  kOperatingSystem = 17,
  kLibRmVersionMismatch = 18,
  kInUse = 19,
  kMemory = 20,
  kNoData = 21,
  kVgpuEccNotSupported = 22,
  kInsufficientResources = 23,
  kFreqNotSupported = 24,
  kArgumentVersionMismatch = 25,
  kDeprecated = 26,
  kNotReady = 27,
  kGpuNotFound = 28,
  kInvalidState = 29,
  kUnknown = 999,
};

// The status in capitalised words without separators, for example NotSupported or GpuLost.
std::string status_name(int status);

struct Device;  // opaque to callers
using DeviceHandle = Device*;
struct Memory {
  unsigned long long total;
  unsigned long long free;
  unsigned long long used;
};
struct Utilization {
  unsigned int gpu;     // percent of time a kernel ran
  unsigned int memory;  // percent of time memory was read or written
};
// One process's share of a card's units in one sampling period
// (nvmlDeviceGetProcessUtilization fills an array of these).
struct ProcessUtilizationSample {
  unsigned int pid;
  unsigned long long time_stamp;  // microseconds since the Unix epoch, the sample's end
  unsigned int sm;                // percent of the period the streaming multiprocessors ran it
  unsigned int memory;            // percent of the period its memory was read or written
  unsigned int encoder;           // percent of the period the video encoder worked for it
  unsigned int decoder;           // percent of the period the video decoder worked for it
};
// One process that holds a context on a card (the running-process lists of the compute and
// graphics functions, versions 2 and 3 alike).
struct ProcessInfo {
  unsigned int pid;
  unsigned long long used_memory;  // bytes, or kValueNotAvailable
  unsigned int gpu_instance;       // for partitioned cards; 0xFFFFFFFF otherwise
  unsigned int compute_instance;
};
constexpr unsigned long long kValueNotAvailable = ~0ull;
constexpr int kTemperatureGpu = 0;
constexpr int kClockGraphics = 0;
constexpr int kPerformanceStateUnknown = 32;
constexpr unsigned kNameBufferSize = 96;
constexpr unsigned kDriverVersionBufferSize = 80;

struct Functions {
  int (*init_v2)();
  int (*shutdown)();
  int (*device_get_count_v2)(unsigned int*);
  int (*device_get_handle_by_index_v2)(unsigned int, DeviceHandle*);
  int (*device_get_name)(DeviceHandle, char*, unsigned int);
  int (*system_get_driver_version)(char*, unsigned int);
  int (*device_get_memory_info)(DeviceHandle, Memory*);
  int (*device_get_temperature)(DeviceHandle, int, unsigned int*);
  int (*device_get_utilization_rates)(DeviceHandle, Utilization*);
  int (*device_get_clock_info)(DeviceHandle, int, unsigned int*);
  int (*device_get_power_usage)(DeviceHandle, unsigned int*);
  int (*device_get_fan_speed_v2)(DeviceHandle, unsigned int, unsigned int*);
  int (*device_get_performance_state)(DeviceHandle, int*);
  int (*device_get_process_utilization)(DeviceHandle, ProcessUtilizationSample*, unsigned int*,
                                        unsigned long long);
  // The running processes: version 3 where the library has it, else version 2.
  int (*device_get_compute_running_processes_v3)(DeviceHandle, unsigned int*, ProcessInfo*);
  int (*device_get_graphics_running_processes_v3)(DeviceHandle, unsigned int*, ProcessInfo*);
  int (*device_get_compute_running_processes_v2)(DeviceHandle, unsigned int*, ProcessInfo*);
  int (*device_get_graphics_running_processes_v2)(DeviceHandle, unsigned int*, ProcessInfo*);
};

// One NVML context: the library loaded ("libnvidia-ml.so", else the versioned
// "libnvidia-ml.so.1" that most drivers install), every function resolved, nvmlInit_v2 done.
// The destructor calls nvmlShutdown and unloads the library. Functions missing from the
// library are null; only the calls that need them fail.
class Context {
 public:
  // Nothing, with `failure` naming why, when the library cannot be loaded or initialised.
  static std::unique_ptr<Context> open(std::string& failure);
  ~Context();
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  const Functions& fn() const { return fn_; }

 private:
  Context() = default;
  void* library_ = nullptr;
  bool initialised_ = false;
  Functions fn_{};
};

}  // namespace nvml

// The name of the performance state (0 to 15 as "Zero" … "Fifteen", 32 as "Unknown"), or
// nothing for any other value.
std::optional<std::string> performance_state_word(int state);

// True when the library loads, initialises and counts at least one device.
bool has_nvidia_gpu();

struct NvidiaAttempt {
  std::optional<GpuInformations> info;
  std::string failure;  // why, when info is empty
};
// Describes device 0; the first failing call ends the attempt, except the fan speed (0 %).
NvidiaAttempt get_nvidia_gpu_informations();

}  // namespace qv
