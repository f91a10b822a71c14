#pragma once
// The pure parts of a process's details: text of its /proc files in, fields out. The reading
// under the root is in details.cpp.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "processes/names.hpp"

namespace qv {

// The fields of /proc/<pid>/stat that the details show.
struct StatDetails {
  std::string comm;  // field 2, between the first "(" and the last ")", as bytes (not made valid
                     // UTF-8: the kernel's cut may split a character; see full_name)
  std::optional<int64_t> priority;      // field 18
  std::optional<int64_t> nice;          // field 19
  std::optional<uint64_t> threads;      // field 20
  std::optional<uint64_t> start_ticks;  // field 22, clock ticks after boot
};
// Nothing when the text has no "(name)" part.
std::optional<StatDetails> parse_stat_details(std::string_view stat_text);

// The arguments of /proc/<pid>/cmdline (separated by NUL bytes) joined by spaces, made valid
// UTF-8; nothing when there are none (a kernel thread, a zombie).
std::optional<std::string> parse_cmdline(std::string_view cmdline_bytes);

// `btime` of /proc/stat: the boot time in seconds since the Unix epoch.
std::optional<uint64_t> parse_boot_time(std::string_view proc_stat_text);
// The first figure of /proc/uptime: seconds since boot.
std::optional<double> parse_uptime(std::string_view uptime_text);

// When the process started, in milliseconds since the Unix epoch.
int64_t start_time_ms(uint64_t boot_time, uint64_t start_ticks, uint64_t ticks_per_second);
// Whole seconds the process has run (0 when the clock reads earlier than its start).
int64_t elapsed_seconds(double uptime, uint64_t start_ticks, uint64_t ticks_per_second);

// The control group of /proc/<pid>/cgroup: the path of the unified hierarchy ("0::/…"), else
// of systemd's named hierarchy ("1:name=systemd:/…"); nothing when neither is there.
std::optional<std::string> parse_cgroup_path(std::string_view cgroup_text);

// The systemd unit a control group belongs to and the slice that holds it, read from the path:
//   /system.slice/ssh.service                                   ssh.service, system.slice
//   /user.slice/user-1000.slice/session-2.scope                 session-2.scope, user-1000.slice
//   /user.slice/user-1000.slice/user@1000.service/app.slice/x.scope     x.scope, app.slice
// A user's service manager (user@1000.service) holds units of its own, so the path is followed
// into it. Names that are not systemd's (a machine without systemd) give nothing.
struct UnitAndSlice {
  std::optional<std::string> unit;
  std::optional<std::string> slice;
};
UnitAndSlice unit_and_slice(std::string_view cgroup_path);

}  // namespace qv
