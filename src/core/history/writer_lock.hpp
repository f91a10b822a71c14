#pragma once
// Exactly one writer of the history: whoever holds an exclusive lock (flock) on the lock file
// beside the database records, and writes into that file who it is ("window" or "service"),
// its process id and when it took the lock.
// The lock goes with the process, however it ends, so a killed recorder never blocks the next.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace qv::history {

class WriterLock {
 public:
  WriterLock() = default;
  WriterLock(WriterLock&& other) noexcept;
  WriterLock& operator=(WriterLock&& other) noexcept;
  WriterLock(const WriterLock&) = delete;
  WriterLock& operator=(const WriterLock&) = delete;
  ~WriterLock();

  // Takes the lock without waiting and writes `role` and this process's id into the file.
  // Nothing when another process holds it, or when the file cannot be made (then `error` says
  // why; it stays empty when the lock is only taken).
  static std::optional<WriterLock> try_take(const std::filesystem::path& lock_file,
                                            const std::string& role, std::string& error);

  // True while `lock_file` is the file this lock holds; false once it was deleted or replaced,
  // when another recorder could take a lock of its own there.
  bool names(const std::filesystem::path& lock_file) const;

 private:
  explicit WriterLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

// Who records now: the role written by the lock's holder ("window", "service"), or "none" when
// nobody holds the lock.
std::string current_recorder(const std::filesystem::path& lock_file);

// When the recorder that holds the lock took it (milliseconds since the Unix epoch): when the
// recording started. Nothing when nobody records.
std::optional<int64_t> recording_since(const std::filesystem::path& lock_file);

}  // namespace qv::history
