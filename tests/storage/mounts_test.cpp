// The mount table reader, UTF-8 repair and link resolution under a root.
#include "storage/mounts.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "system/sysroot_links.hpp"
#include "system/text.hpp"
#include "test_support.hpp"

// Octal escapes of three digits are decoded, so \040, \011 and \134 give a space, a tab and a
// backslash. The byte that \377 gives is not valid UTF-8 and is replaced. "\04" and "\s" are not
// three-digit escapes and stay as written.
TEST(MountTable, DecodesEscapesAndRepairsText) {
  auto mounts = qv::parse_mount_table(
      "/dev/sda1 / ext4 rw 0 0\n"
      "/dev/sdb1 /media/a\\040b\\011c\\134d vfat rw 0 0\n"
      "/dev/sdc1 /mnt/\\377x ext4 rw 0 0\n"
      "/dev/sdd1 /mnt/back\\slash\\04 ext4 rw 0 0\n"
      "broken-line\n"
      "server:/export /net nfs4 rw 0 0\n");
  // Six lines, five entries: the line without enough fields is dropped, and sources that are not
  // /dev/ devices are kept.
  ASSERT_EQ(mounts.size(), 5u);
  EXPECT_EQ(mounts[0].device, "/dev/sda1");
  EXPECT_EQ(mounts[0].file_system, "ext4");
  EXPECT_EQ(mounts[0].mount_point, "/");
  EXPECT_EQ(mounts[1].mount_point, "/media/a b\tc\\d");
  EXPECT_EQ(mounts[2].mount_point, "/mnt/\xEF\xBF\xBDx");
  EXPECT_EQ(mounts[3].mount_point, "/mnt/back\\slash\\04");  // not an escape: kept
  EXPECT_EQ(mounts[4].device, "server:/export");
  EXPECT_FALSE(mounts[0].total_bytes);  // sizes come only from the reader
}

// Sizes come only for sources under /dev/ whose mount point exists under the root.
TEST(MountTable, SizesOnlyForDevicesThatCanBeQueried) {
  qvtest::ScratchDir dir;
  std::filesystem::create_directories(dir.path / "proc");
  std::filesystem::create_directories(dir.path / "data");
  std::ofstream(dir.path / "proc/mounts") << "/dev/sda1 / ext4 rw 0 0\n"
                                             "tmpfs /data tmpfs rw 0 0\n"
                                             "/dev/sda2 /data ext4 rw 0 0\n"
                                             "/dev/sda3 /gone ext4 rw 0 0\n";
  auto mounts = qv::read_mounted_file_systems(qv::SysRoot(dir.path));
  ASSERT_EQ(mounts.size(), 4u);
  EXPECT_TRUE(mounts[0].total_bytes && mounts[0].available_bytes);
  EXPECT_FALSE(mounts[1].total_bytes);  // not a /dev/ source
  // The ext4 mount at /data gets sizes even though the tmpfs mounted at the same point did not.
  EXPECT_TRUE(mounts[2].total_bytes);
  EXPECT_FALSE(mounts[3].total_bytes);  // the mount point does not exist under the root
  // A root without proc/mounts gives an empty list rather than an error.
  EXPECT_TRUE(qv::read_mounted_file_systems(qv::SysRoot(dir.path / "none")).empty());
}

// Valid text, including two- and four-byte sequences, passes through unchanged. Each bad sequence
// is replaced, with the count varying by kind: one replacement for a truncated sequence, two for
// the overlong pair, three for the surrogate. Every output must then pass is_valid_utf8.
TEST(Utf8Repair, ReplacesEachBadSequence) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"plain", "plain"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"a\xFF"
       "b",
       "a\xEF\xBF\xBD"
       "b"},
      {"\xE2\x82", "\xEF\xBF\xBD"},                              // truncated: one replacement
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // overlong
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
  };
  for (const auto& c : cases) {
    std::string got = qv::replace_invalid_utf8(c.in);
    EXPECT_EQ(got, c.out) << c.in;
    EXPECT_TRUE(qv::is_valid_utf8(got));
  }
}

// Relative link targets resolve against the link's own directory, while absolute targets resolve
// from the root. A ".." that would climb above the root stops at it, so the escape link ends at
// /etc inside the root.
TEST(RootLinks, ResolvedWithoutLeavingTheRoot) {
  qvtest::ScratchDir dir;
  namespace fs = std::filesystem;
  fs::create_directories(dir.path / "dev/disk/by-uuid");
  fs::create_directories(dir.path / "dev/mapper");
  fs::create_symlink("../../sda1", dir.path / "dev/disk/by-uuid/abc");
  fs::create_symlink("/dev/sda2", dir.path / "dev/disk/by-uuid/abs");
  fs::create_symlink("../../../../../../etc", dir.path / "dev/mapper/escape");
  fs::create_symlink("loop", dir.path / "dev/loop");
  qv::SysRoot root(dir.path);
  EXPECT_EQ(qv::resolve_in_root(root, "/dev/disk/by-uuid/abc"), "/dev/sda1");
  EXPECT_EQ(qv::resolve_in_root(root, "/dev/disk/by-uuid/abs"), "/dev/sda2");
  EXPECT_EQ(qv::resolve_in_root(root, "/dev/mapper/escape"), "/etc");
  // "." and ".." inside the requested path are normalised as well.
  EXPECT_EQ(qv::resolve_in_root(root, "/dev/./sda1/../sda3"), "/dev/sda3");
  EXPECT_EQ(qv::resolve_in_root(root, "/dev/loop"), "/dev/loop");  // a loop ends, not hangs
}
