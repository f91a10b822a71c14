#pragma once
// Readers of one process's files: status (name, parent, user), stat (state and CPU times),
// statm (resident memory), and the disk totals from an I/O snapshot. Each has a pure parse
// function (text in, record out) and a thin read of the file through the opened /proc directory
// (ProcFs::read, "1234/stat").
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "processes/process_dirs.hpp"
#include "processes/snapshot.hpp"
#include "system/sysroot.hpp"

namespace qv {

// Asks a user database for the name of a user id; nothing when it knows none.
using UserLookup = std::function<std::optional<std::string>(uint32_t uid)>;

// The system's user database (getpwuid_r, so through NSS: LDAP, SSSD, systemd-homed, ...).
std::optional<std::string> system_user_name(uint32_t uid);

// The user names of a process table: /etc/passwd first (the first line that carries an id
// wins), then an optional user database for ids it lacks, else the id in decimal as `ps` shows
// it. Made once per call: the database is asked at most once per distinct id.
class UserNames {
 public:
  UserNames() = default;
  // /etc/passwd as bytes: only the login name (field 1) and the id (field 3) are looked at;
  // a login name that is not valid UTF-8 gets U+FFFD, the rest of a line is never decoded.
  explicit UserNames(std::string_view passwd_text, UserLookup fallback = {});
  // Reads /etc/passwd under the root once (no names when it cannot be read). On the live
  // machine (the root "/") ids missing from it are asked of the system's user database; a
  // re-rooted machine's database is its passwd file alone.
  static UserNames read(const SysRoot& root);
  // The name from /etc/passwd alone.
  std::optional<std::string> find(uint32_t uid) const;
  // The name to show: passwd, then the database, then the id as decimal text.
  const std::string& name(uint32_t uid) const;

 private:
  std::unordered_map<uint32_t, std::string> names_;
  UserLookup fallback_;
  mutable std::unordered_map<uint32_t, std::string> looked_up_;
};

// Name (the kernel's whole name, made valid UTF-8 with U+FFFD), parent id and real user of
// /proc/<pid>/status.
struct ProcStatus {
  std::string name;
  std::string ppid;
  std::string user;
};
// Nothing unless the name, the parent and a real user id are found; the user is named as
// UserNames::name names it, so no process is left out for its user.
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

// The readers read the files of process `pid` under the /proc handle (the status reader also
// the executable's link and the command line, for a name the kernel cut inside a character); each
// answers nothing when its file is missing or does not hold what it needs. `buffer` is scratch
// space the caller may reuse between calls.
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
