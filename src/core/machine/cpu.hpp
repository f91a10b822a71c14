#pragma once
// The processor description with its live figures, as `get_cpu_informations` answers it.
#include <cstdint>
#include <optional>
#include <string>

#include "machine/cpu_parse.hpp"
#include "system/json.hpp"
#include "system/sysroot.hpp"

namespace qv {

struct CpuInformations {
  std::optional<std::string> name;
  std::optional<std::string> socket;
  std::optional<std::string> cores;
  std::optional<std::string> threads;
  std::optional<int64_t> usage;              // whole percent
  std::optional<std::string> current_speed;  // GHz, two decimals
  std::optional<std::string> base_speed;     // kHz
  std::optional<std::string> max_speed;      // kHz
  std::optional<std::string> virtualization;
  std::optional<std::string> uptime;
  std::optional<std::string> temperature;
};

Json to_json(const CpuInformations& info);

// The part of the record that needs no waiting: everything but `usage`. Nothing when
// /proc/cpuinfo cannot be read or lacks the name, cores or threads, or when /proc/uptime cannot
// be read or parsed.
std::optional<CpuInformations> read_cpu_description(const SysRoot& root);

}  // namespace qv
