/*
 * Reads one process's details through a single handle on its /proc directory, so that every file
 * comes from the same process even if its id is reused meanwhile. The pid text is checked first,
 * then stat decides whether the process exists and, with start_ticks, whether it is the same one.
 * Every later field is optional: a file that cannot be read leaves its field absent instead of
 * failing the answer. to_json turns the result into the panel's object.
 */
#include "processes/details.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include "processes/details_parse.hpp"
#include "processes/process_dirs.hpp"
#include "system/text.hpp"

namespace qv {

namespace {

// The number of entries of the directory `name` under `dir` ("fd"); nothing when it cannot be
// listed.
std::optional<uint64_t> count_entries_at(int dir, const char* name) {
  // O_DIRECTORY makes a non-directory fail here; on success the descriptor passes to the DIR
  // stream, and closedir closes both.
  int fd = ::openat(dir, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  DIR* d = ::fdopendir(fd);
  if (d == nullptr) {
    ::close(fd);
    return std::nullopt;
  }
  uint64_t count = 0;
  while (dirent* e = ::readdir(d)) {
    std::string_view entry = e->d_name;
    // For example, a process with only stdin, stdout and stderr open lists ".", "..", 0, 1 and 2,
    // and counts 3.
    if (entry != "." && entry != "..") ++count;
  }
  ::closedir(d);
  return count;
}

}  // namespace

Json to_json(const ProcessDetails& d) {
  Json j = Json::object();
  j["pid"] = d.pid;
  j["name"] = d.name;
  j["command_line"] = or_null(d.command_line);
  j["executable"] = or_null(d.executable);
  j["start_time"] = or_null(d.start_time);
  j["start_ticks"] = or_null(d.start_ticks);
  j["elapsed_seconds"] = or_null(d.elapsed_seconds);
  j["threads"] = or_null(d.threads);
  j["nice"] = or_null(d.nice);
  j["priority"] = or_null(d.priority);
  j["cgroup"] = or_null(d.cgroup);
  j["unit"] = or_null(d.unit);
  j["slice"] = or_null(d.slice);
  j["open_files"] = or_null(d.open_files);
  j["working_directory"] = or_null(d.working_directory);
  return j;
}

std::variant<ProcessDetails, std::string> read_process_details(
    const SysRoot& root, const std::string& pid, uint64_t ticks_per_second,
    std::optional<uint64_t> start_ticks) {
  // Digit strings above UINT32_MAX fail to parse just like non-digits; is_pid_name tells the two
  // apart, so letters are invalid while an over-range number is only not found.
  auto id = parse_u64(pid, UINT32_MAX).value;
  if (!id && !sysinfo::is_pid_name(pid)) return "Invalid PID: " + pid;
  std::string gone = "No process found with PID " + pid;
  if (!id) return gone;  // digits beyond the id range name no process
  sysinfo::ProcFs proc(root);
  // Every file below is read through this handle: once the process has ended, reads through it
  // fail, even when a new process has taken the id.
  sysinfo::Fd dir = proc.open_process(std::to_string(*id));
  if (!dir) return gone;
  std::string text;
  if (!sysinfo::read_file_at(dir.get(), "stat", text)) return gone;
  auto stat = parse_stat_details(text);
  if (!stat) return gone;
  // A different start tick means the id was reused, so the later process is reported as gone
  // rather than as the one asked about.
  if (start_ticks && stat->start_ticks != start_ticks) return gone;

  ProcessDetails d;
  d.pid = pid;
  d.threads = stat->threads;
  d.nice = stat->nice;
  d.priority = stat->priority;
  d.start_ticks = stat->start_ticks;
  d.executable = sysinfo::read_link_at(dir.get(), "exe");
  std::string cmdline;
  if (sysinfo::read_file_at(dir.get(), "cmdline", cmdline)) d.command_line = parse_cmdline(cmdline);
  // The name is built from the executable's raw bytes, before that path is made valid UTF-8 on the
  // next line.
  d.name = full_name(stat->comm, d.executable.value_or(""), leading_args(cmdline));
  if (d.executable) d.executable = replace_invalid_utf8(*d.executable);
  if (stat->start_ticks) {
    if (auto boot = root.read("/proc/stat")) {
      if (auto btime = parse_boot_time(*boot)) {
        d.start_time = start_time_ms(*btime, *stat->start_ticks, ticks_per_second);
      }
    }
    if (auto up = root.read("/proc/uptime")) {
      if (auto uptime = parse_uptime(*up)) {
        d.elapsed_seconds = elapsed_seconds(*uptime, *stat->start_ticks, ticks_per_second);
      }
    }
  }
  if (sysinfo::read_file_at(dir.get(), "cgroup", text)) d.cgroup = parse_cgroup_path(text);
  if (d.cgroup) {
    auto [unit, slice] = unit_and_slice(*d.cgroup);
    d.unit = std::move(unit);
    d.slice = std::move(slice);
  }
  // Counting the entries of fd gives the number of open descriptors; the field is absent when the
  // directory cannot be listed.
  d.open_files = count_entries_at(dir.get(), "fd");
  if (auto cwd = sysinfo::read_link_at(dir.get(), "cwd"))
    d.working_directory = replace_invalid_utf8(*cwd);
  return d;
}

}  // namespace qv
