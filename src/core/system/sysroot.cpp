/*
 * Maps absolute kernel paths under a configurable root directory and reads files and directories
 * there with plain system calls. Every read_* path goes through read_byte_file; the text forms add
 * a UTF-8 check.
 */
#include "system/sysroot.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "system/text.hpp"

namespace qv {

SysRoot::SysRoot(std::filesystem::path dir) : dir_(std::move(dir)) {}

SysRoot SysRoot::from_env() {
  const char* env = std::getenv("QUORVANE_SYSROOT");
  // An empty variable counts as unset.
  if (env != nullptr && *env != '\0') return SysRoot(env);
  return SysRoot("/");
}

std::filesystem::path SysRoot::path(std::string_view absolute) const {
  while (!absolute.empty() && absolute.front() == '/') absolute.remove_prefix(1);
  return dir_ / std::filesystem::path(absolute);
}

std::optional<std::string> read_byte_file(const std::filesystem::path& file, std::string* error) {
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (error != nullptr) *error = os_error_text(errno);
    return std::nullopt;
  }
  std::string text;
  char buf[8192];
  // Reads until read returns 0 and retries on EINTR. A failure on any read drops the text read so
  // far.
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (error != nullptr) *error = os_error_text(errno);
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    text.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return text;
}

std::optional<std::string> read_text_file(const std::filesystem::path& file, std::string* error) {
  auto text = read_byte_file(file, error);
  if (text && !is_valid_utf8(*text)) {
    // A file that reads fine but is not valid UTF-8 still fails, with this fixed text as its
    // error.
    if (error != nullptr) *error = "stream did not contain valid UTF-8";
    return std::nullopt;
  }
  return text;
}

std::optional<std::string> SysRoot::read(std::string_view absolute, std::string* error) const {
  return read_text_file(path(absolute), error);
}

std::optional<std::string> SysRoot::read_bytes(std::string_view absolute) const {
  // The UTF-8 check is skipped and no error text is reported.
  return read_byte_file(path(absolute));
}

std::optional<std::vector<std::string>> SysRoot::list(std::string_view absolute) const {
  DIR* d = ::opendir(path(absolute).c_str());
  if (d == nullptr) return std::nullopt;
  std::vector<std::string> names;
  // readdir returns null at the end of the directory.
  while (dirent* e = ::readdir(d)) {
    std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    names.emplace_back(name);
  }
  ::closedir(d);
  return names;
}

}  // namespace qv
