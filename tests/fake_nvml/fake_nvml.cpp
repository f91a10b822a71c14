// A stand-in for NVIDIA's management library, built as libnvidia-ml.so for the tests. It
// describes one made-up card; environment variables change it:
//   FAKE_NVML_FAIL   "function=status,…": that function answers that status
//   FAKE_NVML_COUNT  the device count (default 1)
//   FAKE_NVML_PSTATE the performance state (default 2)
//   FAKE_NVML_NAME   the device name (default "NVIDIA GeForce RTX 4070")
//   FAKE_NVML_LOG    a file to which every call appends its function name and a line feed
//   FAKE_NVML_COMPUTE, FAKE_NVML_GRAPHICS  the running processes of each list as
//                    "pid:bytes,…" ("pid:-" for a memory figure not available)
//   FAKE_NVML_SAMPLES the utilization samples as "pid:sm:enc:dec,…", stamped one
//                    microsecond after the time asked for
// Make a version-3 list function answer FunctionNotFound (13) through FAKE_NVML_FAIL to see
// the caller fall back to version 2.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Memory {
  unsigned long long total, free, used;
};
struct Utilization {
  unsigned int gpu, memory;
};

struct ProcessInfo {
  unsigned int pid;
  unsigned long long used_memory;
  unsigned int gpu_instance, compute_instance;
};
struct UtilizationSample {
  unsigned int pid;
  unsigned long long time_stamp;
  unsigned int sm, memory, encoder, decoder;
};

int contexts = 0;  // nvmlInit_v2 calls not yet matched by nvmlShutdown

// The status configured for `function`, or 0.
int outcome(const char* function) {
  if (const char* log = std::getenv("FAKE_NVML_LOG")) {
    if (FILE* f = std::fopen(log, "a")) {
      std::fprintf(f, "%s\n", function);
      std::fclose(f);
    }
  }
  const char* fail = std::getenv("FAKE_NVML_FAIL");
  if (fail == nullptr) return 0;
  std::string list = fail;
  std::string key = std::string(function) + "=";
  size_t at = 0;
  while (at < list.size()) {
    size_t end = list.find(',', at);
    if (end == std::string::npos) end = list.size();
    std::string item = list.substr(at, end - at);
    if (item.rfind(key, 0) == 0) return std::atoi(item.c_str() + key.size());
    at = end + 1;
  }
  return 0;
}

int env_int(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v != nullptr ? std::atoi(v) : fallback;
}

int copy_text(const char* text, char* buffer, unsigned int length) {
  if (std::strlen(text) + 1 > length) return 7;  // insufficient size
  std::strcpy(buffer, text);
  return 0;
}

int dummy_device;

// The numbers of a "a:b:c,d:e:f" list, each entry split at ':'; "-" reads as ~0.
std::vector<std::vector<unsigned long long>> entries(const char* name) {
  std::vector<std::vector<unsigned long long>> out;
  const char* text = std::getenv(name);
  if (text == nullptr) return out;
  std::string list = text;
  size_t at = 0;
  while (at < list.size()) {
    size_t end = list.find(',', at);
    if (end == std::string::npos) end = list.size();
    std::vector<unsigned long long> fields;
    std::string item = list.substr(at, end - at);
    size_t f = 0;
    while (f <= item.size()) {
      size_t colon = item.find(':', f);
      if (colon == std::string::npos) colon = item.size();
      std::string field = item.substr(f, colon - f);
      fields.push_back(field == "-" ? ~0ull : std::strtoull(field.c_str(), nullptr, 10));
      f = colon + 1;
    }
    out.push_back(fields);
    at = end + 1;
  }
  return out;
}

// The count-then-fill protocol of NVML's list functions.
template <class T>
int fill(const std::vector<T>& all, unsigned int* count, T* out) {
  if (out == nullptr || *count < all.size()) {
    bool none = all.empty();
    *count = static_cast<unsigned int>(all.size());
    return none ? 0 : 7;  // insufficient size
  }
  for (size_t i = 0; i < all.size(); ++i) out[i] = all[i];
  *count = static_cast<unsigned int>(all.size());
  return 0;
}

int running(const char* function, const char* list, void* device, unsigned int* count,
            ProcessInfo* out) {
  if (device != &dummy_device) return 2;
  if (int s = outcome(function)) return s;
  std::vector<ProcessInfo> all;
  for (const auto& e : entries(list)) {
    if (e.size() != 2) continue;
    all.push_back({static_cast<unsigned int>(e[0]), e[1], 0xFFFFFFFFu, 0xFFFFFFFFu});
  }
  return fill(all, count, out);
}

}  // namespace

extern "C" {

int nvmlInit_v2() {
  if (int s = outcome("nvmlInit_v2")) return s;
  ++contexts;
  return 0;
}

int nvmlShutdown() {
  if (int s = outcome("nvmlShutdown")) return s;
  if (contexts == 0) return 1;  // uninitialised
  --contexts;
  return 0;
}

int nvmlDeviceGetCount_v2(unsigned int* count) {
  if (contexts == 0) return 1;
  if (int s = outcome("nvmlDeviceGetCount_v2")) return s;
  *count = static_cast<unsigned int>(env_int("FAKE_NVML_COUNT", 1));
  return 0;
}

int nvmlDeviceGetHandleByIndex_v2(unsigned int index, void** device) {
  if (contexts == 0) return 1;
  if (int s = outcome("nvmlDeviceGetHandleByIndex_v2")) return s;
  if (index >= static_cast<unsigned int>(env_int("FAKE_NVML_COUNT", 1))) return 2;
  *device = &dummy_device;
  return 0;
}

int nvmlDeviceGetName(void* device, char* name, unsigned int length) {
  if (device != &dummy_device) return 2;
  if (int s = outcome("nvmlDeviceGetName")) return s;
  const char* text = std::getenv("FAKE_NVML_NAME");
  return copy_text(text != nullptr ? text : "NVIDIA GeForce RTX 4070", name, length);
}

int nvmlSystemGetDriverVersion(char* version, unsigned int length) {
  if (contexts == 0) return 1;
  if (int s = outcome("nvmlSystemGetDriverVersion")) return s;
  return copy_text("550.54.14", version, length);
}

int nvmlDeviceGetMemoryInfo(void* device, Memory* memory) {
  if (device != &dummy_device) return 2;
  if (int s = outcome("nvmlDeviceGetMemoryInfo")) return s;
  *memory = {12884901888ull, 11811160064ull, 1073741824ull};  // 12, 11 and 1 GiB
  return 0;
}

int nvmlDeviceGetTemperature(void* device, int sensor, unsigned int* temperature) {
  if (device != &dummy_device || sensor != 0) return 2;
  if (int s = outcome("nvmlDeviceGetTemperature")) return s;
  *temperature = 45;
  return 0;
}

int nvmlDeviceGetUtilizationRates(void* device, Utilization* utilization) {
  if (device != &dummy_device) return 2;
  if (int s = outcome("nvmlDeviceGetUtilizationRates")) return s;
  *utilization = {37, 12};
  return 0;
}

int nvmlDeviceGetClockInfo(void* device, int type, unsigned int* clock) {
  if (device != &dummy_device || type != 0) return 2;
  if (int s = outcome("nvmlDeviceGetClockInfo")) return s;
  *clock = 1830;
  return 0;
}

int nvmlDeviceGetPowerUsage(void* device, unsigned int* milliwatts) {
  if (device != &dummy_device) return 2;
  if (int s = outcome("nvmlDeviceGetPowerUsage")) return s;
  *milliwatts = 45678;
  return 0;
}

int nvmlDeviceGetFanSpeed_v2(void* device, unsigned int fan, unsigned int* speed) {
  if (device != &dummy_device || fan != 0) return 2;
  if (int s = outcome("nvmlDeviceGetFanSpeed_v2")) return s;
  *speed = 40;
  return 0;
}

int nvmlDeviceGetPerformanceState(void* device, int* state) {
  if (device != &dummy_device) return 2;
  if (int s = outcome("nvmlDeviceGetPerformanceState")) return s;
  *state = env_int("FAKE_NVML_PSTATE", 2);
  return 0;
}

int nvmlDeviceGetComputeRunningProcesses_v3(void* device, unsigned int* count, ProcessInfo* out) {
  return running("nvmlDeviceGetComputeRunningProcesses_v3", "FAKE_NVML_COMPUTE", device, count,
                 out);
}

int nvmlDeviceGetGraphicsRunningProcesses_v3(void* device, unsigned int* count, ProcessInfo* out) {
  return running("nvmlDeviceGetGraphicsRunningProcesses_v3", "FAKE_NVML_GRAPHICS", device, count,
                 out);
}

int nvmlDeviceGetComputeRunningProcesses_v2(void* device, unsigned int* count, ProcessInfo* out) {
  return running("nvmlDeviceGetComputeRunningProcesses_v2", "FAKE_NVML_COMPUTE", device, count,
                 out);
}

int nvmlDeviceGetGraphicsRunningProcesses_v2(void* device, unsigned int* count, ProcessInfo* out) {
  return running("nvmlDeviceGetGraphicsRunningProcesses_v2", "FAKE_NVML_GRAPHICS", device, count,
                 out);
}

int nvmlDeviceGetProcessUtilization(void* device, UtilizationSample* out, unsigned int* count,
                                    unsigned long long since) {
  if (device != &dummy_device) return 2;
  if (int s = outcome("nvmlDeviceGetProcessUtilization")) return s;
  std::vector<UtilizationSample> all;
  for (const auto& e : entries("FAKE_NVML_SAMPLES")) {
    if (e.size() != 4) continue;
    all.push_back({static_cast<unsigned int>(e[0]), since + 1, static_cast<unsigned int>(e[1]), 0,
                   static_cast<unsigned int>(e[2]), static_cast<unsigned int>(e[3])});
  }
  if (all.empty()) return 6;  // not found: no sample since that time
  return fill(all, count, out);
}

}  // extern "C"
