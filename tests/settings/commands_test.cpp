// The settings commands through the real dispatcher: argument decoding, which fields each
// section write replaces, and their answers when the file is missing or broken.
#include <gtest/gtest.h>

#include <cstdio>

#include "config_env.hpp"
#include "settings/config.hpp"

namespace fs = std::filesystem;
using qv::Json;
using qvtest::call;
using qvtest::ConfigHome;
using qvtest::read_text;
using qvtest::ScopedEnv;
using qvtest::write_text;

namespace {

// Parsing the default settings text and turning it back into JSON gives the full object a page
// sends, with every key. The tests copy it and change single fields.
Json defaults_json() {
  return qv::to_json(*qv::parse_configs(qv::default_config_text()).value);
}

// The section a key belongs to, by its prefix.
bool in_section(const std::string& key, const std::string& section) {
  // "language" is a section of one key with no prefix. Any other key belongs to a section when it
  // starts with the section name followed by "_", so "navbar" matches "navbar_background_color".
  // rfind with position 0 looks only at the start, which makes it a starts-with test.
  return section == "language" ? key == "language" : key.rfind(section + "_", 0) == 0;
}

}  // namespace

// Each row holds a command, its arguments and the detail that must follow "invalid args `configs`
// for command `X`: ". The rows cover a missing configs key, a missing field and wrong JSON types.
// They also cover integers outside u32, such as -5 and 4294967296, and floats even when whole,
// such as 2000.0. Strings in the detail are shown escaped. Every refusal must leave the file
// unchanged and no temporary file behind.
TEST(ConfigDecode, RefusedArgumentsLeaveTheFileAlone) {
  Json full = defaults_json();
  // The object is complete except for one navbar field, which shows that a section write needs
  // every field of its section.
  Json no_search_fg = full;
  no_search_fg.erase("navbar_search_foreground_color");
  // Copies the full defaults and replaces one key, so each row differs from a valid object in
  // exactly one value.
  auto with = [&full](const char* key, Json value) {
    Json j = full;
    j[key] = std::move(value);
    return j;
  };
  struct Case {
    const char* cmd;
    Json args;
    const char* detail;
  };
  const Case cases[] = {
      {"set_disks_configs", Json::object(),
       "command set_disks_configs missing required key configs"},
      {"set_navbar_configs",
       {{"configs", no_search_fg}},
       "missing field `navbar_search_foreground_color`"},
      {"set_language_config", {{"configs", Json::object()}}, "missing field `language`"},
      {"set_processes_configs",
       {{"configs", with("processes_update_time", "2000")}},
       "invalid type: string \"2000\", expected u32"},
      {"set_processes_configs",
       {{"configs", with("processes_update_time", -5)}},
       "invalid value: integer `-5`, expected u32"},
      {"set_processes_configs",
       {{"configs", with("processes_update_time", 4294967296)}},
       "invalid value: integer `4294967296`, expected u32"},
      {"set_processes_configs",
       {{"configs", with("processes_update_time", 1.5)}},
       "invalid type: floating point `1.5`, expected u32"},
      {"set_processes_configs",
       {{"configs", with("processes_update_time", 2000.0)}},
       "invalid type: floating point `2000.0`, expected u32"},
      {"set_processes_configs",
       {{"configs", with("processes_update_time", nullptr)}},
       "invalid type: null, expected u32"},
      {"set_processes_configs",
       {{"configs", with("processes_table_values", "pid")}},
       "invalid type: string \"pid\", expected a sequence"},
      {"set_processes_configs",
       {{"configs", with("processes_table_values", {"pid", 1})}},
       "invalid type: integer `1`, expected a string"},
      {"set_language_config",
       {{"configs", with("language", nullptr)}},
       "invalid type: null, expected a string"},
      {"set_language_config",
       {{"configs", with("language", true)}},
       "invalid type: boolean `true`, expected a string"},
      {"set_language_config",
       {{"configs", with("language", Json::object())}},
       "invalid type: map, expected a string"},
      {"set_language_config",
       {{"configs", with("language", Json::array())}},
       "invalid type: sequence, expected a string"},
      {"set_language_config",
       {{"configs", "fr"}},
       "invalid type: string \"fr\", expected struct LanguageConfig"},
      {"set_language_config",
       {{"configs", nullptr}},
       "invalid type: null, expected struct LanguageConfig"},
      {"set_heatbar_configs",
       {{"configs", with("heatbar_color_one", 7)}},
       "invalid type: integer `7`, expected a string"},
      {"set_sensors_configs",
       {{"configs", with("sensors_update_time", "a\"b\\c\n")}},
       "invalid type: string \"a\\\"b\\\\c\\n\", expected u32"},
      // The array form: values in field order.
      {"set_processes_configs",
       {{"configs", {5, "a", "b"}}},
       "invalid length 3, expected struct PorcessesConfig with 6 elements"},
      {"set_language_config",
       {{"configs", Json::array()}},
       "invalid length 0, expected struct LanguageConfig with 1 element"},
      {"set_language_config",
       {{"configs", {"fr", "de"}}},
       "invalid length 2, expected fewer elements in array"},
      {"set_processes_configs",
       {{"configs", {"5", "a", "b", "c", "d", Json::array()}}},
       "invalid type: string \"5\", expected u32"},
  };
  // The file holds one setting and a comment line rather than the full defaults. The byte
  // comparison below shows that no refused call rewrote or reformatted it.
  ConfigHome home;
  const std::string before = "language=de\n# kept as it is\n";
  write_text(home.file(), before);
  for (const Case& c : cases) {
    // Rows repeat the same command, so the trace labels any failure with the command and its JSON
    // arguments.
    SCOPED_TRACE(std::string(c.cmd) + " " + c.args.dump());
    auto reply = call(c.cmd, c.args);
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.value,
              std::string("invalid args `configs` for command `") + c.cmd + "`: " + c.detail);
    EXPECT_EQ(read_text(home.file()), before);
    // home.tmp() is the temporary path beside the settings file. Its absence shows a refused call
    // did not start a write.
    EXPECT_FALSE(fs::exists(home.tmp()));
  }
}

// Texts that would break the "key=value" lines or the ","-joined columns are refused before
// anything is written, in both argument forms; the file stays byte for byte as it was.
TEST(ConfigDecode, TextsThatWouldCorruptTheFileAreRefused) {
  Json full = defaults_json();
  auto with = [&full](const char* key, Json value) {
    Json j = full;
    j[key] = std::move(value);
    return j;
  };
  const std::string control = "expected a string without control characters";
  const std::string equals = "expected a string without `=`";
  const std::string comma = "expected a column name without `,`";
  struct Case {
    const char* cmd;
    Json configs;
    std::string detail;
  };
  const Case cases[] = {
      {"set_language_config", with("language", "fr\nprocesses_update_time=5"),
       "invalid value: string \"fr\\nprocesses_update_time=5\", " + control},
      {"set_language_config", {"fr\r"}, "invalid value: string \"fr\\r\", " + control},
      {"set_navbar_configs", with("navbar_background_color", "#222\t"),
       "invalid value: string \"#222\\t\", " + control},
      {"set_heatbar_configs", with("heatbar_color_ten", std::string("#f00\0", 5)),
       "invalid value: string \"#f00\\0\", " + control},
      {"set_disks_configs", with("disks_background_color", "#2b\x7f"),
       "invalid value: string \"#2b\\u{7f}\", " + control},
      {"set_sensors_configs", with("sensors_background_color", "#2b\xc2\x85"),
       "invalid value: string \"#2b\xc2\x85\", " + control},
      {"set_language_config", with("language", "a=b"), "invalid value: string \"a=b\", " + equals},
      {"set_performance_configs", with("performance_graph_color", "="),
       "invalid value: string \"=\", " + equals},
      {"set_processes_configs", with("processes_table_values", {"pid", "name,user"}),
       "invalid value: string \"name,user\", " + comma},
      {"set_processes_configs", with("processes_table_values", {"pid\nlanguage=fr"}),
       "invalid value: string \"pid\\nlanguage=fr\", " + control},
      {"set_processes_configs", with("processes_table_values", {"a=b"}),
       "invalid value: string \"a=b\", " + equals},
      {"set_processes_configs",
       {1000, "#1", "#2", "#3", "#4", {","}},
       "invalid value: string \",\", " + comma},
  };
  // create_config answers with an empty optional on success. Setting the language afterwards gives
  // a full, known file to compare against.
  ConfigHome home;
  ASSERT_FALSE(qv::create_config());
  // The array form with one element sets the one-field language section.
  ASSERT_TRUE(call("set_language_config", {{"configs", {"de"}}}).ok);
  const std::string before = read_text(home.file());
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.cmd) + " " + c.configs.dump());
    auto reply = call(c.cmd, {{"configs", c.configs}});
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.value,
              std::string("invalid args `configs` for command `") + c.cmd + "`: " + c.detail);
    EXPECT_EQ(read_text(home.file()), before);
    EXPECT_FALSE(fs::exists(home.tmp()));
  }
  // What the file can hold is still taken and reads back the same: "," in a colour, letters
  // beyond ASCII, an empty column name.
  Json colours = with("processes_body_color", "rgb(1, 2, 3)");
  // An empty column name is accepted and reads back as an empty string in the list.
  colours["processes_table_values"] = {"pid", ""};
  ASSERT_TRUE(call("set_processes_configs", {{"configs", colours}}).ok);
  // Letters beyond ASCII are accepted: they are neither control characters nor "=".
  ASSERT_TRUE(call("set_language_config", {{"configs", {"français"}}}).ok);
  auto got = call("get_configs");
  ASSERT_TRUE(got.ok) << got.value;
  // A "," inside a colour is kept, because the "," check applies to column names.
  EXPECT_EQ(got.value["processes_body_color"], "rgb(1, 2, 3)");
  EXPECT_EQ(got.value["processes_table_values"], Json({"pid", ""}));
  EXPECT_EQ(got.value["language"], "français");
}

TEST(ConfigDecode, AcceptedForms) {
  ConfigHome home;
  ASSERT_FALSE(qv::create_config());
  // A number where the string of digits was refused; every other key ignored.
  Json full = defaults_json();
  // A JSON number is taken for the period, while the string "2000" was refused earlier.
  full["processes_update_time"] = 2500;
  // An unknown key, even one holding an object, is ignored rather than refused.
  full["not_a_setting"] = {{"x", 1}};
  EXPECT_TRUE(call("set_processes_configs", {{"configs", full}}).ok);
  // The array form.
  EXPECT_TRUE(call("set_navbar_configs", {{"configs", {"#1", "#2", "#3", "#4", "#5"}}}).ok);
  EXPECT_TRUE(call("set_language_config", {{"configs", {"pt"}}}).ok);
  auto got = call("get_configs");
  ASSERT_TRUE(got.ok) << got.value;
  EXPECT_EQ(got.value["processes_update_time"], 2500);
  // The five navbar values are taken in field order, so the first is the background colour and the
  // last the search foreground colour.
  EXPECT_EQ(got.value["navbar_background_color"], "#1");
  EXPECT_EQ(got.value["navbar_search_foreground_color"], "#5");
  EXPECT_EQ(got.value["language"], "pt");
}

// For each section the settings are first reset to defaults. Then a page object is sent in which
// every key is changed: numbers become 7, lists become {"a", ""} and texts "#abc". Only that
// section's keys may differ afterwards.
TEST(ConfigCommands, EachSectionReplacesOnlyItsFields) {
  const char* sections[][2] = {
      {"processes", "set_processes_configs"}, {"performance", "set_performance_configs"},
      {"sensors", "set_sensors_configs"},     {"disks", "set_disks_configs"},
      {"navbar", "set_navbar_configs"},       {"heatbar", "set_heatbar_configs"},
      {"language", "set_language_config"}};
  ConfigHome home;
  for (auto [section, cmd] : sections) {
    SCOPED_TRACE(cmd);
    ASSERT_TRUE(call("set_default_config").ok);
    // Every value of the page's object changed; only the section's may reach the file.
    Json sent = defaults_json();
    for (auto& [key, value] : sent.items()) {
      value = value.is_number() ? Json(7) : value.is_array() ? Json{"a", ""} : Json("#abc");
    }
    auto reply = call(cmd, {{"configs", sent}});
    ASSERT_TRUE(reply.ok) << reply.value;
    // A successful section write answers with JSON null.
    EXPECT_EQ(reply.value, nullptr);
    Json expected = defaults_json();
    for (auto& [key, value] : expected.items()) {
      if (in_section(key, section)) value = sent[key];
    }
    auto got = call("get_configs");
    ASSERT_TRUE(got.ok) << got.value;
    // Comparing the whole object catches a change to a key of any other section.
    EXPECT_EQ(got.value.dump(), expected.dump());
    // The file must equal what config_text gives for the stored settings, so a section write
    // leaves the same layout as a full write.
    EXPECT_EQ(read_text(home.file()), qv::config_text(*qv::read_all_configs().value));
  }
}

TEST(ConfigCommands, SectionWriteKeepsEveryOtherLineAsRead) {
  ConfigHome home;
  std::string text = qv::default_config_text();
  // 31 is the length of "navbar_background_color=#222222". Swapping in "#123" gives a value that
  // differs from the defaults, which the write must keep.
  text.replace(text.find("navbar_background_color=#222222"), 31, "navbar_background_color=#123");
  // A comment and a blank line go before the settings.
  write_text(home.file(), "# my settings\n\n" + text);
  Json sent = defaults_json();
  sent["language"] = "fr";
  ASSERT_TRUE(call("set_language_config", {{"configs", sent}}).ok);
  std::string expected = text;
  // The expected text starts from text, without the "# my settings" line and the blank line.
  // size() - 3 with length 2 replaces the two-letter code before the final newline, which relies
  // on the default text ending with the language line.
  expected.replace(expected.size() - 3, 2, "fr");
  EXPECT_EQ(read_text(home.file()), expected);

  // Keys missing from the file come back with the reader's starting values.
  write_text(home.file(), "language=de\n");
  // The defaults are sent, but the file lacks the navbar keys and every section except language.
  sent = defaults_json();
  ASSERT_TRUE(call("set_navbar_configs", {{"configs", sent}}).ok);
  // want starts from ConfigData's own starting values. Only the language read from the file and
  // the navbar values sent are set on it.
  qv::ConfigData want;
  want.language = "de";
  want.navbar_background_color = "#222222";
  want.navbar_buttons_background_color = "#f3eae8";
  want.navbar_buttons_foreground_color = "#212830";
  want.navbar_search_background_color = "#f3eae8";
  want.navbar_search_foreground_color = "#212830";
  std::string written = read_text(home.file());
  EXPECT_EQ(written, qv::config_text(want));
  // A key absent from the file is written with its starting value, such as disks_update_time 1000,
  // and the column list starts empty.
  EXPECT_NE(written.find("\ndisks_update_time=1000\n"), std::string::npos);
  EXPECT_NE(written.find("\nprocesses_table_values=\n"), std::string::npos);
}

TEST(ConfigCommands, BrokenOrMissingFile) {
  ConfigHome home;
  // A file that no longer reads: every read and section write fails, set_default_config mends.
  write_text(home.file(), "bogus=1\n" + qv::default_config_text());
  // One unknown key makes the whole file unreadable. Reads and section writes both answer with the
  // parser's error, since a section write reads the file first.
  EXPECT_EQ(call("get_configs").value, "Unknown key: bogus");
  EXPECT_EQ(call("set_language_config", {{"configs", {{"language", "fr"}}}}).value,
            "Unknown key: bogus");
  // set_default_config succeeds on the broken file and replaces it with the defaults.
  ASSERT_TRUE(call("set_default_config").ok);
  auto got = call("get_configs");
  ASSERT_TRUE(got.ok);
  EXPECT_EQ(got.value.dump(), defaults_json().dump());

  // The file deleted while running: section writes fail and write nothing.
  fs::remove(home.file());
  auto reply = call("set_language_config", {{"configs", {{"language", "fr"}}}});
  EXPECT_FALSE(reply.ok);
  // The answer is the system's text for the missing file, and the section write does not recreate
  // it.
  EXPECT_EQ(reply.value, "No such file or directory");
  EXPECT_FALSE(fs::exists(home.file()));
  EXPECT_FALSE(fs::exists(home.tmp()));
  // set_default_config creates the file again, as long as its directory exists.
  ASSERT_TRUE(call("set_default_config").ok);
  EXPECT_EQ(read_text(home.file()), qv::default_config_text());

  // set_default_config does not create the settings directory.
  fs::remove_all(home.dir());
  EXPECT_EQ(call("set_default_config").value, "No such file or directory");
  EXPECT_FALSE(fs::exists(home.dir()));
}

// A passwd lookup that finds no home directory, so every way to a settings directory is gone.
static std::optional<std::string> no_passwd_home() {
  return std::nullopt;
}

// A relative XDG_CONFIG_HOME is not used, HOME is empty and the passwd lookup gives nothing. Each
// command must then answer with the same error.
TEST(ConfigCommands, NoConfigurationDirectory) {
  ScopedEnv xdg("XDG_CONFIG_HOME", "relative/config");
  ScopedEnv home("HOME", "");
  // The loop uses EXPECT only, so the test reaches the line that restores the previous lookup.
  auto previous = qv::set_passwd_home_lookup(no_passwd_home);
  const std::pair<const char*, Json> calls[] = {
      {"get_configs", Json::object()},
      {"set_language_config", {{"configs", {{"language", "fr"}}}}},
      {"set_default_config", Json::object()},
  };
  for (const auto& [cmd, args] : calls) {
    auto reply = call(cmd, args);
    EXPECT_FALSE(reply.ok) << cmd;
    EXPECT_EQ(reply.value, "Unable to determine config directory") << cmd;
  }
  EXPECT_EQ(qv::create_config().value_or(""), "Unable to determine config directory");
  qv::set_passwd_home_lookup(previous);
  // The relative XDG value must never lead to a "relative" directory under the working directory.
  EXPECT_FALSE(fs::exists("relative"));
}

// Runs the built command-line tool through the shell. It finds the settings file through the
// XDG_CONFIG_HOME that ConfigHome sets.
TEST(ConfigCommands, QuorvaneCallUsesXdgConfigHome) {
  ConfigHome home;
  write_text(home.file(), "language=de\n");
  auto run = [](const std::string& args) {
    std::string command = std::string(QV_CALL_TOOL) + " " + args;
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string out;
    char buf[4096];
    while (size_t n = std::fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
    int status = ::pclose(pipe);
    // WEXITSTATUS takes the exit code out of the wait status that pclose returns.
    return std::make_pair(WEXITSTATUS(status), out);
  };
  auto [code, out] = run("get_configs");
  EXPECT_EQ(code, 0);
  Json reply = Json::parse(out);
  EXPECT_EQ(reply["language"], "de");
  // A key missing from the one-line file is reported with its starting value.
  EXPECT_EQ(reply["disks_update_time"], 1000);
  // A refused call exits with 1 and prints the error as a JSON string followed by a newline.
  std::tie(code, out) = run("set_language_config '{\"configs\":{\"language\":1}}'");
  EXPECT_EQ(code, 1);
  EXPECT_EQ(out,
            "\"invalid args `configs` for command `set_language_config`: invalid type: integer "
            "`1`, expected a string\"\n");
}
