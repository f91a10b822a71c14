#pragma once
// Readers of one process's files: status (name, parent, user), stat (state and CPU times),
// statm (resident memory), and the disk totals from an I/O snapshot. Each has a pure parse
// function (text in, record out) and a thin read of the file through the opened /proc directory
// (ProcFs::read, "1234/stat").
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "processes/process_dirs.hpp"
#include "processes/snapshot.hpp"
#include "system/sysroot.hpp"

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

// The stat fields (state, CPU times) and their parser belong to the process part of the
// system-information facility, which reads them for the samplers.
using sysinfo::parse_proc_stat;
using sysinfo::ProcStat;

// The state word of a one-letter state field ("S" is "Sleeping"); "N/A" for an unknown letter
// or a field of another length.
std::string state_word(std::string_view field);

// Resident size in KiB from /proc/<pid>/statm (second word, pages of 4 KiB).
std::optional<uint64_t> parse_statm_resident_kib(std::string_view statm_text);

// The process ids of /proc under the root, in directory order.
std::vector<std::string> list_proc_pid(const SysRoot& root);

// The readers read the files of process `pid` under the /proc handle; each answers nothing when
// its file is missing or does not hold what it needs. `buffer` is scratch space the caller may
// reuse between calls.
std::optional<ProcStatus> read_proc_status_file(const sysinfo::ProcFs& proc, std::string_view pid,
                                                const UserNames& users, std::string& buffer);
std::optional<ProcStat> read_proc_stat(const sysinfo::ProcFs& proc, std::string_view pid,
                                       std::string& buffer);
std::optional<std::string> get_proc_state(const sysinfo::ProcFs& proc, std::string_view pid,
                                          std::string& buffer);
// Resident size in KiB.
std::optional<uint64_t> get_proc_mem(const sysinfo::ProcFs& proc, std::string_view pid,
                                     std::string& buffer);
// Bytes read (`read`) or written by the process in the snapshot since it started; nothing when
// the id does not parse or the process is not in the snapshot.
std::optional<uint64_t> get_total_proc_disk_usage(std::string_view pid,
                                                  const sysinfo::ProcessSnapshot& snapshot,
                                                  bool read);

}  // namespace qv
