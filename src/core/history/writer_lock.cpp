/*
 * Takes and inspects the single-writer lock on the history. try_take opens or creates the lock
 * file, takes a non-blocking exclusive flock and writes "role pid milliseconds" into it; the
 * returned WriterLock owns that descriptor, so a move hands it over and destruction closes it.
 * current_recorder and recording_since first probe with a shared flock, which fails exactly while
 * some process holds the exclusive one, and only then read the file's words.
 */
#include "history/writer_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string_view>
#include <utility>
#include <vector>

#include "system/sysroot.hpp"
#include "system/text.hpp"

namespace qv::history {

// The moved-from lock is left at -1, so its destructor closes nothing and the descriptor is never
// closed twice.
WriterLock::WriterLock(WriterLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

WriterLock& WriterLock::operator=(WriterLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

WriterLock::~WriterLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the last descriptor releases the lock
}

std::optional<WriterLock> WriterLock::try_take(const std::filesystem::path& lock_file,
                                               const std::string& role, std::string& error) {
  error.clear();
  int fd = ::open(lock_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = "cannot open " + lock_file.string() + ": " + os_error_text(errno);
    return std::nullopt;
  }
  // LOCK_NB makes a held lock fail at once. `error` stays empty here, which tells the caller
  // "another process records" apart from "cannot open".
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return std::nullopt;
  }
  using namespace std::chrono;
  const auto now = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  std::string text = role + ' ' + std::to_string(::getpid()) + ' ' + std::to_string(now) + '\n';
  // Truncating first keeps a longer line from a previous holder from leaving its tail after the
  // new text.
  if (::ftruncate(fd, 0) != 0 ||
      ::pwrite(fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) {
    // The lock still holds; readers would only miss the role's name.
  }
  return WriterLock(fd);
}

bool WriterLock::names(const std::filesystem::path& lock_file) const {
  struct stat held {};
  struct stat named {};
  // A deleted lock file makes stat fail, and a replaced one has another device or inode, so both
  // give false.
  if (fd_ < 0 || ::fstat(fd_, &held) != 0 || ::stat(lock_file.c_str(), &named) != 0) return false;
  return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

namespace {

// The words of the lock file while a recorder holds the lock; nothing otherwise.
std::optional<std::vector<std::string_view>> held_lock_words(const std::filesystem::path& lock_file,
                                                             std::string& text) {
  int fd = ::open(lock_file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  // A shared lock is granted only while nobody holds the exclusive one.
  bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0;
  ::close(fd);
  if (!held) return std::nullopt;
  auto read = read_text_file(lock_file);
  if (!read) return std::nullopt;
  text = std::move(*read);
  // The views point into `text`, so the caller's string must outlive the words it gets back.
  return split_words(text);
}

}  // namespace

std::string current_recorder(const std::filesystem::path& lock_file) {
  std::string text;
  auto words = held_lock_words(lock_file, text);
  // Only the two known roles count; any other first word, or an empty file, gives "none".
  if (words && !words->empty() && ((*words)[0] == "window" || (*words)[0] == "service")) {
    return std::string((*words)[0]);
  }
  return "none";
}

std::optional<int64_t> recording_since(const std::filesystem::path& lock_file) {
  std::string text;
  auto words = held_lock_words(lock_file, text);
  if (!words || words->size() < 3) return std::nullopt;
  // The third word is the millisecond time written by try_take: "service 4242 1765807392000" gives
  // 1765807392000.
  return to_i64((*words)[2]);
}

}  // namespace qv::history
