/*
 * Loads the NVIDIA management library at run time and resolves its entry points into a function
 * table held by nvml::Context. It then uses that table to describe the first device. Context::open
 * must succeed before any call. The context owns the library handle and the initialised flag, and
 * its destructor shuts NVML down and unloads the library. Any entry point may be missing, so each
 * call goes through `call`, which turns a null function into kMissingFunction and lets the failure
 * text name the symbol.
 */
#include "hardware/gpu_nvml.hpp"

#include <dlfcn.h>

#include <cstring>

#include "system/text.hpp"

namespace qv {

namespace nvml {

std::string status_name(int status) {
  switch (status) {
    case kSuccess:
      return "Success";
    case kUninitialized:
      return "Uninitialized";
    case kInvalidArgument:
      return "InvalidArgument";
    case kNotSupported:
      return "NotSupported";
    case kNoPermission:
      return "NoPermission";
    case kAlreadyInitialized:
      return "AlreadyInitialized";
    case kNotFound:
      return "NotFound";
    case kInsufficientSize:
      return "InsufficientSize";
    case kInsufficientPower:
      return "InsufficientPower";
    case kDriverNotLoaded:
      return "DriverNotLoaded";
    case kTimeout:
      return "Timeout";
    case kIrqIssue:
      return "IrqIssue";
    case kLibraryNotFound:
      return "LibraryNotFound";
    case kFunctionNotFound:
      return "FunctionNotFound";
    case kCorruptedInforom:
      return "CorruptedInforom";
    case kGpuIsLost:
      return "GpuLost";
    case kResetRequired:
      return "ResetRequired";
    case kOperatingSystem:
      return "OperatingSystem";
    case kLibRmVersionMismatch:
      return "LibRmVersionMismatch";
    case kInUse:
      return "InUse";
    case kMemory:
      return "InsufficientMemory";
    case kNoData:
      return "NoData";
    case kVgpuEccNotSupported:
      return "VgpuEccNotSupported";
    case kInsufficientResources:
      return "InsufficientResources";
    case kFreqNotSupported:
      return "FreqNotSupported";
    case kArgumentVersionMismatch:
      return "ArgumentVersionMismatch";
    case kDeprecated:
      return "Deprecated";
    case kNotReady:
      return "NotReady";
    case kGpuNotFound:
      return "GpuNotFound";
    case kInvalidState:
      return "InvalidState";
    case kUnknown:
      return "Unknown";
    default:
      // Codes not listed keep their number, e.g. "UnexpectedStatus(999)".
      return "UnexpectedStatus(" + std::to_string(status) + ")";
  }
}

namespace {

template <class F>
void resolve(void* library, const char* symbol, F*& out) {
  // dlsym gives null for a symbol the library lacks; the field then stays null and `call` reports
  // it as missing instead of calling through it.
  out = reinterpret_cast<F*>(::dlsym(library, symbol));
}

}  // namespace

std::unique_ptr<Context> Context::open(std::string& failure) {
  std::unique_ptr<Context> ctx(new Context());
  // The unversioned name is tried first, then the .so.1 name; the first that loads is used.
  for (const char* file : {"libnvidia-ml.so", "libnvidia-ml.so.1"}) {
    // RTLD_NOW resolves the library's own dependencies at load time; RTLD_LOCAL keeps its symbols
    // out of the global namespace.
    ctx->library_ = ::dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (ctx->library_ != nullptr) break;
  }
  if (ctx->library_ == nullptr) {
    failure = "LibraryNotLoaded";
    return nullptr;
  }
  void* lib = ctx->library_;
  Functions& f = ctx->fn_;
  resolve(lib, "nvmlInit_v2", f.init_v2);
  resolve(lib, "nvmlShutdown", f.shutdown);
  resolve(lib, "nvmlDeviceGetCount_v2", f.device_get_count_v2);
  resolve(lib, "nvmlDeviceGetHandleByIndex_v2", f.device_get_handle_by_index_v2);
  resolve(lib, "nvmlDeviceGetName", f.device_get_name);
  resolve(lib, "nvmlSystemGetDriverVersion", f.system_get_driver_version);
  resolve(lib, "nvmlDeviceGetMemoryInfo", f.device_get_memory_info);
  resolve(lib, "nvmlDeviceGetTemperature", f.device_get_temperature);
  resolve(lib, "nvmlDeviceGetUtilizationRates", f.device_get_utilization_rates);
  resolve(lib, "nvmlDeviceGetClockInfo", f.device_get_clock_info);
  resolve(lib, "nvmlDeviceGetPowerUsage", f.device_get_power_usage);
  resolve(lib, "nvmlDeviceGetFanSpeed_v2", f.device_get_fan_speed_v2);
  resolve(lib, "nvmlDeviceGetPerformanceState", f.device_get_performance_state);
  resolve(lib, "nvmlDeviceGetProcessUtilization", f.device_get_process_utilization);
  resolve(lib, "nvmlDeviceGetComputeRunningProcesses_v3",
          f.device_get_compute_running_processes_v3);
  resolve(lib, "nvmlDeviceGetGraphicsRunningProcesses_v3",
          f.device_get_graphics_running_processes_v3);
  resolve(lib, "nvmlDeviceGetComputeRunningProcesses_v2",
          f.device_get_compute_running_processes_v2);
  resolve(lib, "nvmlDeviceGetGraphicsRunningProcesses_v2",
          f.device_get_graphics_running_processes_v2);
  // nvmlInit_v2 is the only entry point required here; the others may stay null and fail at their
  // own call.
  if (f.init_v2 == nullptr) {
    failure = "FunctionMissing(nvmlInit_v2)";
    return nullptr;  // the destructor unloads the library
  }
  int status = f.init_v2();
  // After a failed init initialised_ stays false, so the destructor unloads the library without
  // calling shutdown.
  if (status != kSuccess) {
    failure = status_name(status);
    return nullptr;
  }
  ctx->initialised_ = true;
  return ctx;
}

Context::~Context() {
  // Shutdown runs before dlclose, while the function pointer still points into loaded code.
  if (initialised_ && fn_.shutdown != nullptr) fn_.shutdown();
  if (library_ != nullptr) ::dlclose(library_);
}

}  // namespace nvml

std::optional<std::string> performance_state_word(int state) {
  static const char* const kWords[] = {"Zero",   "One",      "Two",      "Three",  "Four", "Five",
                                       "Six",    "Seven",    "Eight",    "Nine",   "Ten",  "Eleven",
                                       "Twelve", "Thirteen", "Fourteen", "Fifteen"};
  // States 0 to 15 become words (2 gives "Two"), the unknown state gives "Unknown", and anything
  // else gives empty.
  if (state >= 0 && state <= 15) return kWords[state];
  if (state == nvml::kPerformanceStateUnknown) return "Unknown";
  return std::nullopt;
}

namespace {

// Negative, so it cannot be mistaken for success; failure_name tells it apart from NVML statuses.
constexpr int kMissingFunction = -1;

// Runs one NVML call: its status, or kMissingFunction when the library lacks the function.
template <class F, class... Args>
int call(F* function, Args... args) {
  // The status is returned as NVML gives it; callers treat any nonzero value as failure.
  return function == nullptr ? kMissingFunction : function(args...);
}

// The name of a failed call on the standard-error line.
[[gnu::noinline]] std::string failure_name(int status, const char* symbol) {
  if (status == kMissingFunction) return std::string("FunctionMissing(") + symbol + ")";
  return nvml::status_name(status);
}

// A text NVML wrote into a buffer: it must end within the buffer and be UTF-8.
std::optional<std::string> buffer_text(const char* buffer, size_t size, std::string& failure) {
  // The terminator must lie within the first `size` bytes; a buffer filled to its end without a
  // NUL is refused as "TextTooLong".
  const void* end = std::memchr(buffer, '\0', size);
  if (end == nullptr) {
    failure = "TextTooLong";
    return std::nullopt;
  }
  // Only the bytes before the first NUL are kept.
  std::string text(buffer, static_cast<const char*>(end) - buffer);
  if (!is_valid_utf8(text)) {
    failure = "InvalidUtf8";
    return std::nullopt;
  }
  return text;
}

}  // namespace

bool has_nvidia_gpu() {
  std::string failure;
  auto ctx = nvml::Context::open(failure);
  if (!ctx) return false;
  unsigned int count = 0;
  // Any failure, from loading the library to counting, means no NVIDIA card; the reason is dropped
  // and the context closes on return.
  if (call(ctx->fn().device_get_count_v2, &count) != nvml::kSuccess) return false;
  return count >= 1;
}

NvidiaAttempt get_nvidia_gpu_informations() {
  NvidiaAttempt out;
  auto ctx = nvml::Context::open(out.failure);
  // Context::open has already written its reason into out.failure.
  if (!ctx) return out;
  const nvml::Functions& f = ctx->fn();
  // Both helpers set the reason and return a copy of `out` whose info is still empty, so any
  // failure ends the whole description.
  auto fail = [&out](std::string name) {
    out.failure = std::move(name);
    return out;
  };
  auto failed = [&out](int status, const char* symbol) {
    out.failure = failure_name(status, symbol);
    return out;
  };

  unsigned int count = 0;
  if (int s = call(f.device_get_count_v2, &count)) return failed(s, "nvmlDeviceGetCount_v2");
  if (count == 0) return fail("NoDevice");
  nvml::DeviceHandle device = nullptr;
  // Only device index 0 is described, however many the count reports.
  if (int s = call(f.device_get_handle_by_index_v2, 0u, &device))
    return failed(s, "nvmlDeviceGetHandleByIndex_v2");

  char name_buf[nvml::kNameBufferSize] = {};
  if (int s = call(f.device_get_name, device, name_buf, nvml::kNameBufferSize))
    return failed(s, "nvmlDeviceGetName");
  std::string text_failure;
  // The buffers start zeroed, so a NUL is found unless NVML filled the whole buffer.
  auto name = buffer_text(name_buf, sizeof name_buf, text_failure);
  if (!name) return fail(text_failure);

  char version_buf[nvml::kDriverVersionBufferSize] = {};
  if (int s = call(f.system_get_driver_version, version_buf, nvml::kDriverVersionBufferSize))
    return failed(s, "nvmlSystemGetDriverVersion");
  auto version = buffer_text(version_buf, sizeof version_buf, text_failure);
  if (!version) return fail(text_failure);

  nvml::Memory memory{};
  if (int s = call(f.device_get_memory_info, device, &memory))
    return failed(s, "nvmlDeviceGetMemoryInfo");
  unsigned int temperature = 0;
  if (int s = call(f.device_get_temperature, device, nvml::kTemperatureGpu, &temperature))
    return failed(s, "nvmlDeviceGetTemperature");
  nvml::Utilization utilization{};
  if (int s = call(f.device_get_utilization_rates, device, &utilization))
    return failed(s, "nvmlDeviceGetUtilizationRates");
  unsigned int clock = 0;
  if (int s = call(f.device_get_clock_info, device, nvml::kClockGraphics, &clock))
    return failed(s, "nvmlDeviceGetClockInfo");
  unsigned int milliwatts = 0;
  if (int s = call(f.device_get_power_usage, device, &milliwatts))
    return failed(s, "nvmlDeviceGetPowerUsage");
  // A card without a fan (or one the driver cannot read) is still described: 0 %.
  unsigned int fan = 0;
  if (call(f.device_get_fan_speed_v2, device, 0u, &fan) != nvml::kSuccess) fan = 0;
  int state = 0;
  if (int s = call(f.device_get_performance_state, device, &state))
    return failed(s, "nvmlDeviceGetPerformanceState");
  auto word = performance_state_word(state);
  // A state outside 0 to 15 that is not the unknown value fails the whole description.
  if (!word) return fail("UnexpectedPerformanceState(" + std::to_string(state) + ")");

  GpuInformations g;
  g.name = std::move(*name);
  g.driver_version = std::move(*version);
  g.vendor = GpuInformations::Vendor::Nvidia;
  g.memory_total = memory.total;
  g.memory_used = memory.used;
  g.memory_free = memory.free;
  g.temperature = temperature;
  g.utilization = utilization.gpu;
  g.clock_speed = clock;
  // Milliwatts to watts: 45700 gives 45.7, which to_json shows as "45.7 W".
  g.wattage = milliwatts / 1000.0;
  // A failed fan read is recorded as 0 rather than absent, so the fan always shows a percent.
  g.fan_percent = fan;
  g.performance_state = std::move(*word);
  out.info = std::move(g);
  return out;
}

}  // namespace qv
