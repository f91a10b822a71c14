#pragma once
// The settings: one flat record of fifty fields, stored as key=value lines in
// $XDG_CONFIG_HOME/quorvane/quorvane.conf (or ~/.config/quorvane/quorvane.conf).
//
// The fields are listed once, section by section, in the QV_*_FIELDS lists below; the record
// types, their field visitors (names and JSON forms) and the default text are all made from
// these lists, so the order of the lines in the file, of the keys in the JSON form and of the
// fields in the records is the same everywhere. Each entry is X(name, type, default) with the
// default written as it appears in the file.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "system/json.hpp"

namespace qv {

using Period = uint32_t;                // a refresh period in milliseconds
using Text = std::string;               // a colour or language code, stored as the page sends it
using List = std::vector<std::string>;  // the process table's columns

// clang-format off
#define QV_PROCESSES_FIELDS(X)                                                 \
  X(processes_update_time, Period, "2000")                                     \
  X(processes_body_background_color, Text, "#2d2d2d")                          \
  X(processes_body_color, Text, "#ffffff")                                     \
  X(processes_head_background_color, Text, "#252526")                          \
  X(processes_head_color, Text, "#ffffff")                                     \
  X(processes_table_values, List, "user,pid,ppid,name,state,cpu_usage,memory")

#define QV_PERFORMANCE_FIELDS(X)                              \
  X(performance_update_time, Period, "1000")                  \
  X(performance_sidebar_background_color, Text, "#333333")    \
  X(performance_sidebar_color, Text, "#ffffff")               \
  X(performance_sidebar_selected_color, Text, "#ffffff")      \
  X(performance_background_color, Text, "#2d2d2d")            \
  X(performance_title_color, Text, "#ffffff")                 \
  X(performance_label_color, Text, "#6d6d6d")                 \
  X(performance_value_color, Text, "#ffffff")                 \
  X(performance_graph_color, Text, "#09ffff")                 \
  X(performance_sec_graph_color, Text, "#ff6384")

#define QV_SENSORS_FIELDS(X)                                  \
  X(sensors_update_time, Period, "2000")                      \
  X(sensors_background_color, Text, "#2b2b2b")                \
  X(sensors_foreground_color, Text, "#ffffff")                \
  X(sensors_boxes_background_color, Text, "#3a3a3a")          \
  X(sensors_boxes_foreground_color, Text, "#ffffff")          \
  X(sensors_battery_background_color, Text, "#38e740")        \
  X(sensors_battery_frame_color, Text, "#ffffff")             \
  X(sensors_boxes_title_foreground_color, Text, "#0088dd")

#define QV_DISKS_FIELDS(X)                                    \
  X(disks_update_time, Period, "5000")                        \
  X(disks_background_color, Text, "#2b2b2b")                  \
  X(disks_boxes_background_color, Text, "#3a3a3a")            \
  X(disks_name_foreground_color, Text, "#ffffff")             \
  X(disks_size_foreground_color, Text, "#cccccc")             \
  X(disks_partition_background_color, Text, "#4a4a4a")        \
  X(disks_partition_usage_background_color, Text, "#2b2b2b")  \
  X(disks_partition_name_foreground_color, Text, "#61dafb")   \
  X(disks_partition_type_foreground_color, Text, "#a3be8c")   \
  X(disks_partition_usage_foreground_color, Text, "#ffcb6b")

#define QV_NAVBAR_FIELDS(X)                                   \
  X(navbar_background_color, Text, "#222222")                 \
  X(navbar_buttons_background_color, Text, "#f3eae8")         \
  X(navbar_buttons_foreground_color, Text, "#212830")         \
  X(navbar_search_background_color, Text, "#f3eae8")          \
  X(navbar_search_foreground_color, Text, "#212830")

#define QV_HEATBAR_FIELDS(X)                                  \
  X(heatbar_color_one, Text, "#00FF00")                       \
  X(heatbar_color_two, Text, "#33FF00")                       \
  X(heatbar_color_three, Text, "#66FF00")                     \
  X(heatbar_color_four, Text, "#99FF00")                      \
  X(heatbar_color_five, Text, "#CCFF00")                      \
  X(heatbar_color_six, Text, "#FFFF00")                       \
  X(heatbar_color_seven, Text, "#FFCC00")                     \
  X(heatbar_color_eight, Text, "#FF9900")                     \
  X(heatbar_color_nine, Text, "#FF6600")                      \
  X(heatbar_color_ten, Text, "#FF0000")

#define QV_LANGUAGE_FIELDS(X)                                 \
  X(language, Text, "en")

#define QV_ALL_FIELDS(X) \
  QV_PROCESSES_FIELDS(X) QV_PERFORMANCE_FIELDS(X) QV_SENSORS_FIELDS(X) QV_DISKS_FIELDS(X) \
  QV_NAVBAR_FIELDS(X) QV_HEATBAR_FIELDS(X) QV_LANGUAGE_FIELDS(X)
// clang-format on

// A field's starting value is the reader's: 1000 for a period, empty text, an empty list.
template <class T>
constexpr T starting_value() {
  if constexpr (std::is_same_v<T, Period>) {
    return 1000;
  } else {
    return T{};
  }
}

#define QV_DECLARE_FIELD(name, type, dflt) type name = starting_value<type>();
#define QV_VISIT_FIELD(name, type, dflt) f(#name, r.name);

// Declares a record with the fields of a list, and `visit_fields(record, f)`, which calls
// f(name, field) for every field in order (const and mutable records alike).
#define QV_RECORD(Record, FIELDS)                         \
  struct Record {                                         \
    static constexpr const char* type_name = #Record;     \
    FIELDS(QV_DECLARE_FIELD)                              \
  };                                                      \
  template <class R, class F>                             \
  requires std::is_same_v<std::remove_const_t<R>, Record> \
  void visit_fields(R& r, F&& f) {                        \
    FIELDS(QV_VISIT_FIELD)                                \
  }

// The section records carried by the settings commands (the first name is spelled as the page
// and the file format have always spelled it).
QV_RECORD(PorcessesConfig, QV_PROCESSES_FIELDS)
QV_RECORD(PerformanceConfig, QV_PERFORMANCE_FIELDS)
QV_RECORD(SensorsConfig, QV_SENSORS_FIELDS)
QV_RECORD(DisksConfig, QV_DISKS_FIELDS)
QV_RECORD(NavbarConfig, QV_NAVBAR_FIELDS)
QV_RECORD(HeatbarConfig, QV_HEATBAR_FIELDS)
QV_RECORD(LanguageConfig, QV_LANGUAGE_FIELDS)
// The whole settings record; default-constructed it holds the reader's starting values.
QV_RECORD(ConfigData, QV_ALL_FIELDS)

#undef QV_RECORD
#undef QV_VISIT_FIELD
#undef QV_DECLARE_FIELD

// Copies every field of a section record into the same-named field of the whole record.
#define QV_COPY_FIELD(name, type, dflt) to.name = from.name;
#define QV_SECTION_COPY(Record, FIELDS)                           \
  inline void apply_section(ConfigData& to, const Record& from) { \
    FIELDS(QV_COPY_FIELD)                                         \
  }
QV_SECTION_COPY(PorcessesConfig, QV_PROCESSES_FIELDS)
QV_SECTION_COPY(PerformanceConfig, QV_PERFORMANCE_FIELDS)
QV_SECTION_COPY(SensorsConfig, QV_SENSORS_FIELDS)
QV_SECTION_COPY(DisksConfig, QV_DISKS_FIELDS)
QV_SECTION_COPY(NavbarConfig, QV_NAVBAR_FIELDS)
QV_SECTION_COPY(HeatbarConfig, QV_HEATBAR_FIELDS)
QV_SECTION_COPY(LanguageConfig, QV_LANGUAGE_FIELDS)
#undef QV_SECTION_COPY
#undef QV_COPY_FIELD

// The JSON form of any of the records above: one key per field, in field order; a period is a
// number, the list an array of strings, every other field a string.
template <class Record>
Json to_json(const Record& record) {
  Json j = Json::object();
  visit_fields(record, [&j](const char* name, const auto& value) { j[name] = value; });
  return j;
}

// A value or the text of what went wrong. Errors are values: nothing here throws.
template <class T>
struct Expected {
  std::optional<T> value;
  std::string error;
  static Expected fail(std::string text) { return {std::nullopt, std::move(text)}; }
};
// Nothing on success, else the error text.
using Failure = std::optional<std::string>;

inline constexpr const char* kNoConfigDir = "Unable to determine config directory";

// The home directory of the current user's password-database entry, or nothing. Replaceable
// so tests can reach the "no configuration directory" case; returns the previous lookup.
using PasswdHomeLookup = std::optional<std::string> (*)();
PasswdHomeLookup set_passwd_home_lookup(PasswdHomeLookup lookup);

// $XDG_CONFIG_HOME when absolute, else the home directory ($HOME when not empty, else the
// password database) followed by ".config"; nothing when neither gives a directory.
std::optional<std::filesystem::path> config_directory();
// <config directory>/quorvane
Expected<std::filesystem::path> config_dir();
// <config directory>/quorvane/quorvane.conf
Expected<std::filesystem::path> config_file();

// The file form of a record: fifty "key=value\n" lines in field order.
std::string config_text(const ConfigData& data);
// The file form of the defaults (1,734 bytes).
const std::string& default_config_text();
// Parses the file form; the first problem ends the read with its error text.
Expected<ConfigData> parse_configs(std::string_view text);

// At start-up: makes sure the settings directory and a non-empty settings file exist.
Failure create_config();
// Truncates the settings file (creating it if missing, not its directory) and writes the
// default text in place.
Failure default_config();
// Reads and parses the settings file.
Expected<ConfigData> read_all_configs();
// Writes the record to quorvane.tmp, flushes it to disk and renames it over the settings
// file, so readers see the old file or the complete new one. On failure the settings file is
// untouched and the temporary file is removed.
Failure write_all_configs(const ConfigData& data);

}  // namespace qv
