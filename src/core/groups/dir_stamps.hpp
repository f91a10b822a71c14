#pragma once
// What says whether a scan of some directories is still good: each directory's modification
// time (or its absence) when it was scanned. Adding, removing or renaming a file changes its
// directory's time, which is how packages install desktop and unit files.
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace qv::groups {

struct DirStamp {
  std::filesystem::path dir;  // a real path
  bool present = false;
  timespec mtime{};
};

DirStamp stamp_of(const std::filesystem::path& dir);
// True when every directory is as it was stamped.
bool stamps_current(const std::vector<DirStamp>& stamps);

// The entries of a directory: name and whether it is a directory or a symbolic link (a link
// to a directory is not followed: a link's target may lie outside the root).
struct DirEntry {
  std::string name;
  bool is_directory = false;
  bool is_link = false;
};
std::vector<DirEntry> list_dir(const std::filesystem::path& dir);

}  // namespace qv::groups
