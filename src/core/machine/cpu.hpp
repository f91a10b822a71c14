#pragma once
// The processor description with its live figures: the `get_cpu_informations` command.
#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>
#include <cstdint>
#include <optional>
#include <string>

#include "machine/cpu_parse.hpp"
#include "protocol/command.hpp"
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

// The whole record: the description, then the usage over 200 ms measured with an asynchronous
// timer on `executor` (the worker is free while it waits).
asio::awaitable<std::optional<CpuInformations>> get_cpu_info(SysRoot root,
                                                             asio::any_io_executor executor);

Command get_cpu_informations_command();

}  // namespace qv
