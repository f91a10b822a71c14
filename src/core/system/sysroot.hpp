#pragma once
// The one reader of kernel files. Every collector reads /proc, /sys and /etc through a SysRoot,
// so tests and demonstrations can point the whole program at a fixture tree.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class SysRoot {
 public:
  explicit SysRoot(std::filesystem::path dir = "/");
  // QUORVANE_SYSROOT when set and not empty, else "/".
  static SysRoot from_env();

  const std::filesystem::path& dir() const { return dir_; }
  // The real path of an absolute kernel path such as "/proc/stat".
  std::filesystem::path path(std::string_view absolute) const;

  // The whole file as text; nothing when it cannot be opened, read, or is not valid UTF-8.
  // On failure `error` (when given) receives the system's error text.
  std::optional<std::string> read(std::string_view absolute, std::string* error = nullptr) const;
  // The whole file as bytes, whatever they hold; nothing when it cannot be opened or read.
  std::optional<std::string> read_bytes(std::string_view absolute) const;
  // Entry names of a directory (without "." and ".."), in the order the kernel lists them;
  // nothing when the directory cannot be listed.
  std::optional<std::vector<std::string>> list(std::string_view absolute) const;

 private:
  std::filesystem::path dir_;
};

// Reads a whole file at a real path (no re-rooting), the same way as SysRoot::read.
std::optional<std::string> read_text_file(const std::filesystem::path& file,
                                          std::string* error = nullptr);
// The same read without the UTF-8 check.
std::optional<std::string> read_byte_file(const std::filesystem::path& file,
                                          std::string* error = nullptr);

}  // namespace qv
