#include "history/writer_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "system/sysroot.hpp"
#include "system/text.hpp"

namespace qv::history {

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
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return std::nullopt;
  }
  std::string text = role + ' ' + std::to_string(::getpid()) + '\n';
  if (::ftruncate(fd, 0) != 0 ||
      ::pwrite(fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) {
    // The lock still holds; readers would only miss the role's name.
  }
  return WriterLock(fd);
}

bool WriterLock::names(const std::filesystem::path& lock_file) const {
  struct stat held {};
  struct stat named {};
  if (fd_ < 0 || ::fstat(fd_, &held) != 0 || ::stat(lock_file.c_str(), &named) != 0) return false;
  return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

std::string current_recorder(const std::filesystem::path& lock_file) {
  int fd = ::open(lock_file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "none";
  // A shared lock is granted only while nobody holds the exclusive one.
  bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0;
  ::close(fd);
  if (!held) return "none";
  auto text = read_text_file(lock_file);
  if (!text) return "none";
  auto words = split_words(*text);
  if (!words.empty() && (words[0] == "window" || words[0] == "service")) {
    return std::string(words[0]);
  }
  return "none";
}

}  // namespace qv::history
