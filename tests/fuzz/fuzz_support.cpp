/*
 * Helpers shared by the fuzz targets: require aborts on a broken promise, split_at_nul cuts an
 * input into file texts, and ScratchRoot keeps one temporary directory per process that targets
 * rewrite before each run. The directory is made on the first call to get, under /dev/shm or else
 * /tmp, and removed at exit through atexit. write therefore follows get, and each call replaces
 * the whole directory it names.
 */
#include "fuzz_support.hpp"

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace qv::fuzz {

void require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

std::vector<std::string_view> split_at_nul(std::string_view input) {
  std::vector<std::string_view> pieces;
  size_t start = 0;
  while (true) {
    size_t nul = input.find('\0', start);
    // With no NUL left, nul is npos and substr takes the rest, so there is always at least one
    // piece: "" gives one empty piece, and "a\0" gives "a" and "".
    pieces.push_back(input.substr(start, nul - start));
    if (nul == std::string_view::npos) break;
    start = nul + 1;
  }
  return pieces;
}

namespace {

std::string make_scratch_dir() {
  for (const char* base : {"/dev/shm", "/tmp"}) {
    std::string pattern = std::string(base) + "/quorvane-fuzz-XXXXXX";
    if (char* made = ::mkdtemp(pattern.data())) return made;
  }
  std::fprintf(stderr, "cannot make a scratch directory\n");
  std::abort();
}

std::string scratch_dir;

void remove_scratch_dir() {
  std::error_code ec;
  std::filesystem::remove_all(scratch_dir, ec);
}

}  // namespace

ScratchRoot::ScratchRoot(std::string dir) : root_(std::move(dir)) {}

ScratchRoot& ScratchRoot::get() {
  static ScratchRoot* scratch = [] {
    scratch_dir = make_scratch_dir();
    std::atexit(remove_scratch_dir);
    return new ScratchRoot(scratch_dir);
  }();
  return *scratch;
}

void ScratchRoot::write(std::string_view dir, const std::vector<const char*>& names,
                        const std::vector<std::string_view>& texts) {
  const std::filesystem::path path = root_.path(dir);
  std::error_code ec;
  // Removing the directory before making it again drops the previous input's files, so a name past
  // the end of texts is truly absent.
  std::filesystem::remove_all(path, ec);
  std::filesystem::create_directories(path, ec);
  require(!ec, "the scratch directory can be made");
  // The loop stops at the shorter list, so pieces beyond the last name are ignored.
  for (size_t i = 0; i < names.size() && i < texts.size(); ++i) {
    std::ofstream out(path / names[i], std::ios::binary);
    out.write(texts[i].data(), static_cast<std::streamsize>(texts[i].size()));
    require(static_cast<bool>(out), "a scratch file can be written");
  }
}

}  // namespace qv::fuzz
