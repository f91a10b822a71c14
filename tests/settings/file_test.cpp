// The settings file: its location, the default text, the reading and writing rules, and
// start-up's create_config, against files in a temporary configuration directory.
#include <gtest/gtest.h>

#include <functional>

#include "config_env.hpp"
#include "settings/config.hpp"
#include "system/text.hpp"

namespace fs = std::filesystem;
using qvtest::ConfigHome;
using qvtest::read_text;
using qvtest::ScopedEnv;
using qvtest::write_text;

namespace {

// The default settings as the table of settings gives them, one line per field.
const std::string kDefaults =
    "processes_update_time=2000\n"
    "processes_body_background_color=#2d2d2d\n"
    "processes_body_color=#ffffff\n"
    "processes_head_background_color=#252526\n"
    "processes_head_color=#ffffff\n"
    "processes_table_values=user,pid,ppid,name,state,cpu_usage,memory\n"
    "performance_update_time=1000\n"
    "performance_sidebar_background_color=#333333\n"
    "performance_sidebar_color=#ffffff\n"
    "performance_sidebar_selected_color=#ffffff\n"
    "performance_background_color=#2d2d2d\n"
    "performance_title_color=#ffffff\n"
    "performance_label_color=#6d6d6d\n"
    "performance_value_color=#ffffff\n"
    "performance_graph_color=#09ffff\n"
    "performance_sec_graph_color=#ff6384\n"
    "sensors_update_time=2000\n"
    "sensors_background_color=#2b2b2b\n"
    "sensors_foreground_color=#ffffff\n"
    "sensors_boxes_background_color=#3a3a3a\n"
    "sensors_boxes_foreground_color=#ffffff\n"
    "sensors_battery_background_color=#38e740\n"
    "sensors_battery_frame_color=#ffffff\n"
    "sensors_boxes_title_foreground_color=#0088dd\n"
    "disks_update_time=5000\n"
    "disks_background_color=#2b2b2b\n"
    "disks_boxes_background_color=#3a3a3a\n"
    "disks_name_foreground_color=#ffffff\n"
    "disks_size_foreground_color=#cccccc\n"
    "disks_partition_background_color=#4a4a4a\n"
    "disks_partition_usage_background_color=#2b2b2b\n"
    "disks_partition_name_foreground_color=#61dafb\n"
    "disks_partition_type_foreground_color=#a3be8c\n"
    "disks_partition_usage_foreground_color=#ffcb6b\n"
    "navbar_background_color=#222222\n"
    "navbar_buttons_background_color=#f3eae8\n"
    "navbar_buttons_foreground_color=#212830\n"
    "navbar_search_background_color=#f3eae8\n"
    "navbar_search_foreground_color=#212830\n"
    "heatbar_color_one=#00FF00\n"
    "heatbar_color_two=#33FF00\n"
    "heatbar_color_three=#66FF00\n"
    "heatbar_color_four=#99FF00\n"
    "heatbar_color_five=#CCFF00\n"
    "heatbar_color_six=#FFFF00\n"
    "heatbar_color_seven=#FFCC00\n"
    "heatbar_color_eight=#FF9900\n"
    "heatbar_color_nine=#FF6600\n"
    "heatbar_color_ten=#FF0000\n"
    "language=en\n";

}  // namespace

// Passes only if default_config_text equals kDefaults byte for byte and that text survives a parse
// and rewrite unchanged.
TEST(ConfigText, DefaultTextIsTheTableOfDefaults) {
  EXPECT_EQ(qv::default_config_text(), kDefaults);
  // Pinning the length makes any added, dropped or reworded line visible here, even if kDefaults
  // was edited to match.
  EXPECT_EQ(kDefaults.size(), 1734u);
  // The default text reads back into a record that writes the same text.
  auto read = qv::parse_configs(kDefaults);
  // ASSERT rather than EXPECT, so the dereferences below are never reached when the read failed;
  // the streamed error says why.
  ASSERT_TRUE(read.value) << read.error;
  EXPECT_EQ(qv::config_text(*read.value), kDefaults);
  // The JSON form has the same keys in the same order.
  std::string keys;
  // items() yields the keys in the object's own order, so the comparison fails if to_json sorts
  // them: sorted, "performance_update_time" would come before "processes_update_time", the file's
  // first key.
  qv::Json json = qv::to_json(*read.value);
  for (auto& [key, value] : json.items()) keys += key + "\n";
  std::string file_keys;
  // Each line's key is its text before the first '='.
  for (auto line : qv::split_lines(kDefaults))
    file_keys += std::string(line.substr(0, line.find('='))) + "\n";
  EXPECT_EQ(keys, file_keys);
}

// A default-constructed ConfigData writes its starting values, which differ from the defaults:
// periods of 1000, empty strings and an empty list.
TEST(ConfigText, EmptyRecordWritesStartingValues) {
  std::string text = qv::config_text(qv::ConfigData{});
  // The leading line feed anchors the match at the start of a line.
  EXPECT_NE(text.find("\nprocesses_table_values=\n"), std::string::npos);
  // rfind with position 0 is a starts-with test: the first line must be processes_update_time with
  // 1000, not the 2000 of kDefaults.
  EXPECT_EQ(text.rfind("processes_update_time=1000\n", 0), 0u);
  EXPECT_NE(text.find("\nlanguage=\n"), std::string::npos);
  // ...and the empty list reads back as one empty item.
  auto read = qv::parse_configs(text);
  ASSERT_TRUE(read.value) << read.error;
  // The empty list writes as "processes_table_values=" and reads back as a list holding one empty
  // string, so this field does not round-trip exactly.
  EXPECT_EQ(read.value->processes_table_values, qv::List{""});
}

// Each case's text is written to the settings file and read through read_all_configs. A case
// passes either on an error text that matches exactly or, when error is empty, when check holds
// for the record.
TEST(ConfigFile, ReadingRules) {
  using Check = std::function<void(const qv::ConfigData&)>;
  struct Case {
    const char* name;
    std::string text;
    std::string error;  // empty: the read succeeds and `check` holds
    Check check;
  };
  // Keys and values are not trimmed around '=', so the key " performance_update_time " fails with
  // an error text that ends in a space.
  const Case cases[] = {
      {"period", "performance_update_time=500\n", "",
       [](auto& c) { EXPECT_EQ(c.performance_update_time, 500u); }},
      {"blanks around = belong to key and value",
       "performance_update_time = 500\n",
       "Unknown key: performance_update_time ",
       {}},
      {"second = in the value", "language=de=fr\n", "Invalid format in config file", {}},
      {"no =", "language\n", "Invalid format in config file", {}},
      {"minus five", "disks_update_time=-5\n", "invalid digit found in string", {}},
      {"empty period", "disks_update_time=\n", "cannot parse integer from empty string", {}},
      {"sign alone", "disks_update_time=+\n", "invalid digit found in string", {}},
      {"blank inside value", "disks_update_time= 5\n", "invalid digit found in string", {}},
      {"above u32", "disks_update_time=4294967296\n", "number too large to fit in target type", {}},
      {"u32 max and plus sign", "disks_update_time=4294967295\nsensors_update_time=+07\n", "",
       [](auto& c) {
         // 4294967295 is the largest value a u32 holds and is accepted; one more fails as too
         // large. A leading '+' is allowed, so "+07" reads as 7.
         EXPECT_EQ(c.disks_update_time, 4294967295u);
         EXPECT_EQ(c.sensors_update_time, 7u);
       }},
      {"key case matters", "Language=de\n", "Unknown key: Language", {}},
      {"empty key", "=de\n", "Unknown key: ", {}},
      {"only language: starting values elsewhere", "language=de\n", "",
       [](auto& c) {
         // Keys absent from the file keep the record's starting values, not those of kDefaults.
         EXPECT_EQ(c.language, "de");
         EXPECT_EQ(c.processes_update_time, 1000u);
         EXPECT_EQ(c.performance_update_time, 1000u);
         EXPECT_EQ(c.sensors_update_time, 1000u);
         EXPECT_EQ(c.disks_update_time, 1000u);
         EXPECT_EQ(c.processes_body_color, "");
         EXPECT_EQ(c.heatbar_color_ten, "");
         EXPECT_TRUE(c.processes_table_values.empty());
       }},
      {"list keeps empty items", "processes_table_values=pid,,name\n", "",
       [](auto& c) {
         // Empty items between commas are kept: "pid,,name" gives three items and writes back
         // unchanged.
         EXPECT_EQ(c.processes_table_values, (qv::List{"pid", "", "name"}));
         EXPECT_NE(qv::config_text(c).find("\nprocesses_table_values=pid,,name\n"),
                   std::string::npos);
       }},
      {"empty list value is one empty item", "processes_table_values=\n", "",
       [](auto& c) { EXPECT_EQ(c.processes_table_values, qv::List{""}); }},
      {"comments, blank lines, CRLF, no final line feed",
       "# top\n\n   # indented comment = = =\n\t\r\nlanguage=de\r\n  "
       "#x\nnavbar_background_color=#fff",
       "",
       [](auto& c) {
         // Comment lines may be indented and may hold '='. A CR before the line feed is dropped,
         // and a last line without a line feed is still read.
         EXPECT_EQ(c.language, "de");
         EXPECT_EQ(c.navbar_background_color, "#fff");
       }},
      {"line trimmed, value kept verbatim", "  language=d e  \n  heatbar_color_one=#AbC\t\n", "",
       [](auto& c) {
         // Only the ends of the whole line are trimmed: the blank inside "d e" stays, the tab
         // after "#AbC" goes, and letter case is kept.
         EXPECT_EQ(c.language, "d e");
         EXPECT_EQ(c.heatbar_color_one, "#AbC");
       }},
      {"unicode white space trimmed", "\u00a0\u3000language=de\u2003\u00a0\n", "",
       [](auto& c) { EXPECT_EQ(c.language, "de"); }},
      {"non-breaking space inside is kept", "language=d\u00a0e\n", "",
       [](auto& c) { EXPECT_EQ(c.language, "d\u00a0e"); }},
      {"a later line replaces an earlier one", "language=de\nlanguage=fr\n", "",
       [](auto& c) { EXPECT_EQ(c.language, "fr"); }},
      {"invalid UTF-8",
       "language=de\nnavbar_background_color=\xff\n",
       "stream did not contain valid UTF-8",
       {}},
      {"the first problem wins", "bogus=1\nlanguage=\xff\n", "Unknown key: bogus", {}},
      {"a bad line after good ones fails the whole read",
       "language=de\ndisks_update_time=x\n",
       "invalid digit found in string",
       {}},
  };
  // One ConfigHome serves every case; each case overwrites the file, so no case reads an earlier
  // case's text.
  ConfigHome home;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_text(home.file(), c.text);
    auto read = qv::read_all_configs();
    if (c.error.empty()) {
      // Because this is an ASSERT inside the loop, the first case that fails to read ends the
      // test, and the cases after it are not run.
      ASSERT_TRUE(read.value) << read.error;
      c.check(*read.value);
    } else {
      EXPECT_FALSE(read.value);
      EXPECT_EQ(read.error, c.error);
    }
  }
}

// A missing or unreadable settings file reports the operating system's error text as it stands.
TEST(ConfigFile, UnreadableFileGivesTheSystemText) {
  ConfigHome home;
  // A fresh ConfigHome has no settings file yet.
  EXPECT_EQ(qv::read_all_configs().error, "No such file or directory");
  // A directory standing where the file should be makes the read fail with the directory error.
  fs::create_directory(home.file());
  EXPECT_EQ(qv::read_all_configs().error, "Is a directory");
}

// Lookups installed through set_passwd_home_lookup: this one finds no home directory.
static std::optional<std::string> no_passwd_home() {
  return std::nullopt;
}
// This lookup always answers "/p".
static std::optional<std::string> passwd_home_p() {
  return "/p";
}

// XDG_CONFIG_HOME is used only when it is absolute. Otherwise a non-empty HOME gives HOME/.config,
// then the lookup's home gives its /.config, and with neither there is no directory. For example,
// "rel/x" with HOME "/h" gives "/h/.config".
TEST(ConfigFile, ConfigDirectoryLocation) {
  struct Case {
    const char* xdg;   // nullptr: unset
    const char* home;  // nullptr: unset
    qv::PasswdHomeLookup passwd;
    std::optional<std::string> dir;  // nothing: no configuration directory
  };
  const Case cases[] = {
      {"/x", "/h", passwd_home_p, "/x"},          {"rel/x", "/h", passwd_home_p, "/h/.config"},
      {"", "/h", passwd_home_p, "/h/.config"},    {nullptr, "/h", passwd_home_p, "/h/.config"},
      {nullptr, "", passwd_home_p, "/p/.config"}, {nullptr, nullptr, passwd_home_p, "/p/.config"},
      {"rel", "", no_passwd_home, std::nullopt},  {nullptr, nullptr, no_passwd_home, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("XDG_CONFIG_HOME=") + (c.xdg ? c.xdg : "(unset)") +
                 " HOME=" + (c.home ? c.home : "(unset)"));
    // A nullptr value leaves the variable unset for this case.
    ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    // The previous lookup is restored before any ASSERT, so a failing case never leaves its lookup
    // installed for later tests.
    auto previous = qv::set_passwd_home_lookup(c.passwd);
    auto dir = qv::config_directory();
    auto file = qv::config_file();
    qv::set_passwd_home_lookup(previous);
    if (c.dir) {
      ASSERT_TRUE(dir);
      EXPECT_EQ(dir->string(), *c.dir);
      // The settings file is always quorvane/quorvane.conf under the directory.
      EXPECT_EQ(file.value->string(), *c.dir + "/quorvane/quorvane.conf");
    } else {
      EXPECT_FALSE(dir);
      // With no directory, config_file carries this error instead of a path.
      EXPECT_EQ(file.error, "Unable to determine config directory");
    }
  }
}

// Each case prepares a fresh home, runs create_config, and compares its failure text, with ""
// standing for none. Then it checks what is left on disk.
TEST(CreateConfig, StartUpCases) {
  struct Case {
    const char* name;
    std::function<void(const ConfigHome&)> before;
    std::string error;
    std::function<void(const ConfigHome&)> after;
  };
  // Shared check: the file ends up holding exactly the default text.
  auto holds_defaults = [](const ConfigHome& h) { EXPECT_EQ(read_text(h.file()), kDefaults); };
  // create_config never parses the file. It writes the defaults only when the file is missing or
  // empty, so even invalid text is kept.
  const Case cases[] = {
      {"first start: directory and file made", [](auto& h) { fs::remove(h.dir()); }, "",
       holds_defaults},
      {"empty file gets the defaults", [](auto& h) { write_text(h.file(), ""); }, "",
       holds_defaults},
      {"a non-empty file is left alone, even an invalid one",
       [](auto& h) { write_text(h.file(), "not a setting\n"); }, "",
       [](auto& h) { EXPECT_EQ(read_text(h.file()), "not a setting\n"); }},
      {"a link to a non-empty file is followed and left alone",
       [](auto& h) {
         // The link target lies outside the settings directory. The link must stay a link, and its
         // target's text must stay as it was.
         write_text(h.home.path / "elsewhere", "language=de\n");
         fs::create_symlink(h.home.path / "elsewhere", h.file());
       },
       "",
       [](auto& h) {
         EXPECT_TRUE(fs::is_symlink(h.file()));
         EXPECT_EQ(read_text(h.file()), "language=de\n");
       }},
      {"settings file is a directory",
       [](auto& h) { fs::create_directory(h.file()); },
       "Is a directory",
       {}},
      {"settings directory is a file",
       [](auto& h) {
         // Putting a regular file where the settings directory belongs makes creating the
         // directory fail with "File exists".
         fs::remove(h.dir());
         write_text(h.dir(), "x");
       },
       "File exists",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new ConfigHome per case, since the before steps remove or replace the directory and the
    // file.
    ConfigHome home;
    c.before(home);
    qv::Failure failed = qv::create_config();
    // value_or("") turns "no failure" into the empty string that successful cases expect.
    EXPECT_EQ(failed.value_or(""), c.error);
    // after is empty for the failing cases, so it is called only when it is set.
    if (c.after) c.after(home);
  }
}

// When the configuration directory itself is missing, create_config creates no parent directories.
// It fails, leaves nothing behind, and the get_configs command fails with the same text.
TEST(CreateConfig, MissingConfigurationDirectoryCreatesNothing) {
  qvtest::ScratchDir scratch;
  fs::path missing = scratch.path / "config";
  // The path is absolute, so by the location rules it is used as the configuration directory.
  ScopedEnv xdg("XDG_CONFIG_HOME", missing.c_str());
  EXPECT_EQ(qv::create_config().value_or(""), "No such file or directory");
  EXPECT_FALSE(fs::exists(missing));
  auto reply = qvtest::call("get_configs");
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.value, "No such file or directory");
}
