#pragma once
// Readers of one process's files: status (name, parent, user), stat (state and CPU times),
// statm (resident memory), and the disk totals from an I/O snapshot. Each has a pure parse
// function (text in, record out) and a thin read relative to the process's directory handle.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "sysinfo_processes.hpp"
#include "sysroot.hpp"

namespace qv {

// The user names of /etc/passwd by user id; the first line that carries an id wins.
class UserNames {
 public:
  UserNames() = default;
  explicit UserNames(std::string_view passwd_text);
  // Reads /etc/passwd under the root once; empty when it cannot be read.
  static UserNames read(const SysRoot& root);
  std::optional<std::string> find(uint32_t uid) const;

 private:
  std::unordered_map<uint32_t, std::string> names_;
};

// Name (first word only), parent id and real user of /proc/<pid>/status.
struct ProcStatus {
  std::string name;
  std::string ppid;
  std::string user;
};
// Nothing unless all three are found and the user id has a name.
std::optional<ProcStatus> parse_proc_status(std::string_view status_text, const UserNames& users);

// The fields of /proc/<pid>/stat this program uses, counted from after the last ")" so that a
// command name holding spaces or parentheses cannot shift them.
struct ProcStat {
  std::string state;    // field 3, as written ("S"; empty when missing)
  uint64_t user = 0;    // field 14, utime in clock ticks (0 when missing or unparsable)
  uint64_t system = 0;  // field 15, stime
};
std::optional<ProcStat> parse_proc_stat(std::string_view stat_text);

// The state word of a one-letter state field ("S" is "Sleeping"); "N/A" for an unknown letter
// or a field of another length.
std::string state_word(std::string_view field);

// Resident size in KiB from /proc/<pid>/statm (second word, pages of 4 KiB).
std::optional<uint64_t> parse_statm_resident_kib(std::string_view statm_text);

// The process ids of /proc under the root, in directory order.
std::vector<std::string> list_proc_pid(const SysRoot& root);

// The readers work on an opened process directory (sysinfo::ProcFs::open_process); each
// answers nothing when its file is missing or does not hold what it needs. `buffer` is scratch
// space the caller may reuse between calls.
std::optional<ProcStatus> read_proc_status_file(int process_dir, const UserNames& users,
                                                std::string& buffer);
std::optional<ProcStat> read_proc_stat(int process_dir, std::string& buffer);
std::optional<std::string> get_proc_state(int process_dir, std::string& buffer);
std::optional<std::string> get_proc_mem(int process_dir, std::string& buffer);
// Byte-total text of the bytes read (`read`) or written by the process in the snapshot;
// nothing when the id does not parse or the process is not in the snapshot.
std::optional<std::string> get_total_proc_disk_usage(std::string_view pid,
                                                     const sysinfo::ProcessSnapshot& snapshot,
                                                     bool read);

}  // namespace qv
