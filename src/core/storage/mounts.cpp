#include "storage/mounts.hpp"

#include <sys/statvfs.h>

#include <fstream>
#include <iterator>

#include "system/text.hpp"

namespace qv {

namespace {

bool is_octal(char c) {
  return c >= '0' && c <= '7';
}

// Decodes the kernel's \ooo escapes; a backslash not followed by three octal digits is kept.
std::string unescape_field(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size() && is_octal(field[i + 1]) &&
        is_octal(field[i + 2]) && is_octal(field[i + 3])) {
      int v = (field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0');
      out.push_back(static_cast<char>(v & 0xFF));
      i += 3;
    } else {
      out.push_back(field[i]);
    }
  }
  return out;
}

// One entry with its fields decoded but not yet made valid UTF-8: statvfs needs the mount
// point's real bytes.
struct RawMount {
  std::string device, file_system, mount_point;
};

std::vector<RawMount> parse_raw(std::string_view text) {
  std::vector<RawMount> mounts;
  for (auto line : split_lines(text)) {
    auto words = split_words(line);
    if (words.size() < 3) continue;
    mounts.push_back(
        {unescape_field(words[0]), unescape_field(words[2]), unescape_field(words[1])});
  }
  return mounts;
}

MountedFileSystem cleaned(const RawMount& raw) {
  return {replace_invalid_utf8(raw.device),
          replace_invalid_utf8(raw.file_system),
          replace_invalid_utf8(raw.mount_point),
          {},
          {}};
}

}  // namespace

std::vector<MountedFileSystem> parse_mount_table(std::string_view text) {
  std::vector<MountedFileSystem> mounts;
  for (const auto& raw : parse_raw(text)) mounts.push_back(cleaned(raw));
  return mounts;
}

std::vector<MountedFileSystem> read_mounted_file_systems(const SysRoot& root) {
  // Read as bytes: a mount point may hold bytes that are not UTF-8, which are replaced per
  // field rather than losing the whole table.
  std::ifstream in(root.path("/proc/mounts"), std::ios::binary);
  if (!in) return {};
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<MountedFileSystem> mounts;
  for (const auto& raw : parse_raw(text)) {
    MountedFileSystem m = cleaned(raw);
    struct statvfs st {};
    if (raw.device.starts_with("/dev/") &&
        ::statvfs(root.path(raw.mount_point).c_str(), &st) == 0) {
      m.total_bytes = static_cast<uint64_t>(st.f_blocks) * st.f_frsize;
      m.available_bytes = static_cast<uint64_t>(st.f_bavail) * st.f_frsize;
    }
    mounts.push_back(std::move(m));
  }
  return mounts;
}

}  // namespace qv
