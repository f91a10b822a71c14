// Desktop entries: what a file says, and finding an app's entry by id, by executable and by Exec
// over the XDG data directories of a scratch root.
#include "groups/desktop_files.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "test_support.hpp"

namespace {

namespace fs = std::filesystem;
using qv::groups::DesktopFiles;

void write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

std::string entry(const std::string& name, const std::string& exec, const std::string& extra = "") {
  return "[Desktop Entry]\nType=Application\nName=" + name + "\nIcon=" + name +
         "-icon\nExec=" + exec + "\n" + extra;
}

TEST(DesktopEntry, ReadsItsOwnGroupOnly) {
  auto parsed = qv::groups::parse_desktop_entry(
      "# a comment\n"
      "[Desktop Entry]\n"
      "Name[fr]=Éditeur\n"
      "Name = Text\\sEditor\n"  // spaces around "=" and an escape
      "Icon=org.gnome.TextEditor\n"
      "Exec=\"/opt/My Editor/bin/editor\" --new-window %U\n"
      "NoDisplay=true\n"
      "[Desktop Action new-window]\n"
      "Name=New Window\n"
      "Exec=other\n",
      "org.gnome.TextEditor");
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->name, "Text Editor");
  EXPECT_EQ(parsed->icon, "org.gnome.TextEditor");
  EXPECT_EQ(parsed->exec_program, "/opt/My Editor/bin/editor");
  EXPECT_TRUE(parsed->no_display);
  EXPECT_FALSE(parsed->hidden);

  // not an application, or no entry at all
  EXPECT_FALSE(qv::groups::parse_desktop_entry("[Desktop Entry]\nType=Link\nName=Doc\n", "doc"));
  EXPECT_FALSE(qv::groups::parse_desktop_entry("[Other]\nName=X\n", "x"));
  EXPECT_FALSE(qv::groups::parse_desktop_entry("\x01\x02 not a key file", "x"));
  // an entry without Icon has no icon; "Hidden=true" marks it deleted
  auto bare = qv::groups::parse_desktop_entry("[Desktop Entry]\nName=Bare\nHidden=true\n", "b");
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->icon, std::nullopt);
  EXPECT_TRUE(bare->hidden);
}

TEST(DesktopEntry, ExecProgramSkipsEnvAndKeepsQuotedPaths) {
  struct Case {
    const char* exec;
    const char* program;
  };
  const Case cases[] = {
      {"gnome-text-editor %U", "gnome-text-editor"},
      {"/usr/lib/firefox-esr/firefox-esr %u", "/usr/lib/firefox-esr/firefox-esr"},
      {"env BAMF_DESKTOP_FILE_HINT=/x.desktop /snap/bin/vlc %U", "/snap/bin/vlc"},
      {"/usr/bin/env -u FOO A=1 B=2 app --flag", "app"},
      {"\"/opt/a \\\"b\\\"/run\" x", "/opt/a \"b\"/run"},
      {"  spaced   args ", "spaced"},
      {"", ""},
      {"env", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(qv::groups::exec_program(c.exec), c.program) << c.exec;
}

TEST(DesktopFiles, FindsByIdThenExecutableThenExecInXdgOrder) {
  qvtest::ScratchDir root;
  auto home = root.path / "home/ann";
  // the user's own copy comes before the system's
  write(home / ".local/share/applications/org.example.Notes.desktop", entry("My Notes", "notes"));
  write(root.path / "usr/share/applications/org.example.Notes.desktop", entry("Notes", "notes"));
  // a subfolder's entries have ids with a dash: kde/konsole.desktop is "kde-konsole"
  write(root.path / "usr/share/applications/kde/konsole.desktop", entry("Konsole", "konsole"));
  // the user deleted the system's Clock entry
  write(home / ".local/share/applications/clock.desktop", "[Desktop Entry]\nHidden=true\n");
  write(root.path / "usr/share/applications/clock.desktop", entry("Clock", "clock"));
  // found by Exec: a path, a bare name; one helper kept out of the menus runs the same program
  write(root.path / "usr/local/share/applications/viewer-helper.desktop",
        entry("Viewer helper", "/opt/viewer/bin/viewer --helper", "NoDisplay=true\n"));
  write(root.path / "usr/share/applications/org.example.Viewer.desktop",
        entry("Viewer", "/opt/viewer/bin/viewer %F"));
  write(root.path / "usr/share/applications/org.example.Player.desktop",
        entry("Player", "player-bin %U"));
  write(root.path / "usr/share/applications/org.example.Hidden.desktop",
        entry("Only helper", "/usr/bin/only-helper", "NoDisplay=true\n"));
  // Flatpak's export and snapd's folder
  write(root.path / "var/lib/flatpak/exports/share/applications/org.example.Paint.desktop",
        entry("Paint", "/usr/bin/flatpak run org.example.Paint"));
  write(root.path / "var/lib/snapd/desktop/applications/vlc_vlc.desktop",
        entry("VLC media player", "env A=1 /snap/bin/vlc"));

  qv::SysRoot sysroot(root.path);
  auto files = DesktopFiles::load(sysroot, qv::groups::data_dirs_for({"/home/ann"}));
  auto name_of = [](const qv::groups::DesktopEntry* found) {
    return found == nullptr ? std::string("(none)") : found->name;
  };
  EXPECT_EQ(name_of(files.by_id("org.example.Notes")), "My Notes");
  EXPECT_EQ(name_of(files.by_id("ORG.EXAMPLE.notes")), "My Notes");  // case set aside second
  EXPECT_EQ(name_of(files.by_id("kde-konsole")), "Konsole");
  EXPECT_EQ(name_of(files.by_id("clock")), "(none)");  // hidden in the first folder
  EXPECT_EQ(name_of(files.by_id("org.example.Paint")), "Paint");
  EXPECT_EQ(name_of(files.by_id("vlc_vlc")), "VLC media player");
  EXPECT_EQ(name_of(files.by_id("nothing")), "(none)");

  EXPECT_EQ(name_of(files.by_exec("/opt/viewer/bin/viewer")), "Viewer");     // the shown one first
  EXPECT_EQ(name_of(files.by_exec("/usr/bin/player-bin")), "Player");        // Exec by bare name
  EXPECT_EQ(name_of(files.by_exec("/usr/bin/only-helper")), "Only helper");  // the only match
  EXPECT_EQ(name_of(files.by_exec("/usr/bin/clock")), "(none)");
  EXPECT_EQ(name_of(files.by_exec("/elsewhere/viewer")), "Viewer");  // the same file name
  EXPECT_EQ(name_of(files.by_exec("")), "(none)");

  // Another user's home is not searched.
  auto others = DesktopFiles::load(sysroot, qv::groups::data_dirs_for({"/home/bob"}));
  EXPECT_EQ(name_of(others.by_id("org.example.Notes")), "Notes");
  EXPECT_EQ(name_of(others.by_id("clock")), "Clock");
}

TEST(DesktopFiles, ReadsAFolderAgainOnlyWhenItChanged) {
  qvtest::ScratchDir root;
  auto apps = root.path / "usr/share/applications";
  write(apps / "org.example.A.desktop", entry("First", "a"));
  qv::SysRoot sysroot(root.path);
  const std::vector<std::string> dirs = {"/usr/share"};
  EXPECT_EQ(DesktopFiles::load(sysroot, dirs).by_id("org.example.A")->name, "First");

  // A file rewritten in place leaves its folder's time alone: the cached entry stays.
  write(apps / "org.example.A.desktop", entry("Rewritten", "a"));
  fs::last_write_time(apps, fs::last_write_time(apps));  // keep the folder's time as it was
  EXPECT_EQ(DesktopFiles::load(sysroot, dirs).by_id("org.example.A")->name, "First");

  // Installing a file (written beside, renamed in) changes the folder: read again.
  write(root.path / "new.tmp", entry("Second", "b"));
  fs::rename(root.path / "new.tmp", apps / "org.example.B.desktop");
  auto now = fs::last_write_time(apps);
  fs::last_write_time(apps, now + std::chrono::seconds(1));  // past the file system's tick
  auto files = DesktopFiles::load(sysroot, dirs);
  ASSERT_NE(files.by_id("org.example.B"), nullptr);
  EXPECT_EQ(files.by_id("org.example.B")->name, "Second");
  EXPECT_EQ(files.by_id("org.example.A")->name, "Rewritten");

  // A folder that appears later is found.
  write(root.path / "usr/local/share/applications/org.example.C.desktop", entry("Third", "c"));
  auto more = DesktopFiles::load(sysroot, {"/usr/local/share", "/usr/share"});
  ASSERT_NE(more.by_id("org.example.C"), nullptr);
}

}  // namespace
