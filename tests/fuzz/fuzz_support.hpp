#pragma once
// What the fuzz targets share: the input as text, a check that stops the run when a promise of
// the code under test does not hold (libFuzzer then keeps the input as a crash), and a scratch
// tree of kernel files for the readers that take a root rather than a text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "system/sysroot.hpp"

namespace qv::fuzz {

inline std::string_view as_text(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Aborts with `what` on standard error when `ok` is false.
void require(bool ok, const char* what);

// The input cut at every NUL byte into the contents of a fixed list of files, so that a seed is
// the files' texts joined with NULs. Files past the last piece are absent.
std::vector<std::string_view> split_at_nul(std::string_view input);

// A directory of its own under /dev/shm (or /tmp), made once per fuzzing process and removed at
// exit, used as a machine's root. `write` empties the directory `dir` (an absolute kernel path
// such as "/sys/class/hwmon/hwmon0") and writes texts[i] into the file names[i]; names past the
// end of `texts` are left absent.
class ScratchRoot {
 public:
  static ScratchRoot& get();
  const SysRoot& root() const { return root_; }
  void write(std::string_view dir, const std::vector<const char*>& names,
             const std::vector<std::string_view>& texts);

 private:
  explicit ScratchRoot(std::string dir);
  SysRoot root_;
};

}  // namespace qv::fuzz
