// Settings writes that the file system refuses: a read-only settings directory and a full one.
// Root ignores permissions, so each case mounts a small tmpfs of its own for the test.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "config_env.hpp"
#include "settings/config.hpp"

namespace fs = std::filesystem;
using qv::Json;
using qvtest::read_text;
using qvtest::write_text;

namespace {

// A tmpfs of `size` mounted on a fresh directory, unmounted by the destructor.
struct TmpfsMount {
  explicit TmpfsMount(const char* size) : target(scratch.path / "config") {
    fs::create_directory(target);
    std::string options = std::string("size=") + size;
    if (::mount("tmpfs", target.c_str(), "tmpfs", 0, options.c_str()) != 0) {
      failure = std::strerror(errno);
    } else {
      mounted = true;
    }
  }
  ~TmpfsMount() {
    if (mounted && ::umount(target.c_str()) != 0) ::umount2(target.c_str(), MNT_DETACH);
  }
  bool remount_read_only() {
    return ::mount("tmpfs", target.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }
  qvtest::ScratchDir scratch;
  fs::path target;
  bool mounted = false;
  std::string failure;
};

const std::string kBefore = [] {
  std::string text = qv::default_config_text();
  return text.replace(text.size() - 3, 2, "de");  // language=de
}();

}  // namespace

TEST(ConfigFaults, ReadOnlyOrFullFileSystemLeavesTheOldFile) {
  struct Case {
    const char* name;
    const char* size;
    bool read_only;
    const char* error;
  };
  const Case cases[] = {
      {"read-only settings directory", "1m", true, "Read-only file system"},
      {"full file system", "64k", false, "No space left on device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TmpfsMount fs_under_test(c.size);
    if (!fs_under_test.mounted) {
      GTEST_SKIP() << "cannot mount a tmpfs in this sandbox (" << fs_under_test.failure
                   << "), so a read-only or full settings directory cannot be made";
    }
    qvtest::ScopedEnv xdg("XDG_CONFIG_HOME", fs_under_test.target.c_str());
    ASSERT_FALSE(qv::create_config());
    fs::path dir = fs_under_test.target / "quorvane";
    write_text(dir / "quorvane.conf", kBefore);
    if (c.read_only) {
      ASSERT_TRUE(fs_under_test.remount_read_only()) << std::strerror(errno);
    } else {
      // Fill every free block.
      std::ofstream filler(fs_under_test.target / "filler", std::ios::binary);
      std::string block(4096, 'x');
      while (filler.write(block.data(), block.size())) filler.flush();
    }

    Json configs = qv::to_json(*qv::read_all_configs().value);
    configs["language"] = "fr";
    configs["processes_body_color"] = std::string(3000, 'a');  // more than one page to write
    for (const char* cmd : {"set_language_config", "set_processes_configs"}) {
      auto reply = qvtest::call(cmd, {{"configs", configs}});
      EXPECT_FALSE(reply.ok) << cmd;
      EXPECT_EQ(reply.value, c.error) << cmd;
      EXPECT_EQ(read_text(dir / "quorvane.conf"), kBefore) << cmd;
      EXPECT_FALSE(fs::exists(dir / "quorvane.tmp")) << cmd;
    }
    if (c.read_only) {
      // set_default_config writes in place: refused before the file is truncated.
      EXPECT_EQ(qvtest::call("set_default_config").value, c.error);
      EXPECT_EQ(read_text(dir / "quorvane.conf"), kBefore);
    }
    auto reply = qvtest::call("get_configs");
    ASSERT_TRUE(reply.ok);
    EXPECT_EQ(reply.value["language"], "de");
  }
}
