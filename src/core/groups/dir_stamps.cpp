/*
 * Stamps a directory with whether it exists and its nanosecond modification time, compares saved
 * stamps with the disk, and lists a directory's entries without following links. A scanner stamps
 * a folder, lists it, and later asks stamps_current whether it must scan again.
 */
#include "groups/dir_stamps.hpp"

#include <dirent.h>
#include <sys/stat.h>

namespace qv::groups {

DirStamp stamp_of(const std::filesystem::path& dir) {
  DirStamp stamp{dir, false, {}};
  struct stat st {};
  // A missing path, a failed stat or a path that is not a directory stamps as absent, so a folder
  // that appears later counts as a change.
  if (::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    stamp.present = true;
    stamp.mtime = st.st_mtim;
  }
  return stamp;
}

bool stamps_current(const std::vector<DirStamp>& stamps) {
  for (const auto& stamp : stamps) {
    auto now = stamp_of(stamp.dir);
    if (now.present != stamp.present) return false;
    if (now.present &&
        (now.mtime.tv_sec != stamp.mtime.tv_sec || now.mtime.tv_nsec != stamp.mtime.tv_nsec)) {
      return false;
    }
  }
  return true;
}

std::vector<DirEntry> list_dir(const std::filesystem::path& dir) {
  std::vector<DirEntry> entries;
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return entries;
  while (dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    DirEntry entry{name, e->d_type == DT_DIR, e->d_type == DT_LNK};
    // When readdir leaves the type unknown, lstat fills both flags, so a link stays a link; a
    // failed lstat leaves both flags false.
    if (e->d_type == DT_UNKNOWN) {
      struct stat st {};
      if (::lstat((dir / name).c_str(), &st) == 0) {
        entry.is_directory = S_ISDIR(st.st_mode);
        entry.is_link = S_ISLNK(st.st_mode);
      }
    }
    entries.push_back(std::move(entry));
  }
  ::closedir(d);
  return entries;
}

}  // namespace qv::groups
