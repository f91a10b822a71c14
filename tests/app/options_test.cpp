// The program's command line read into its options: a table of command lines, each with the
// options it gives or the refusal (and whether the usage follows it).
#include "options.hpp"

#include <gtest/gtest.h>

#include <variant>

namespace {

using qv::app::CommandLine;
using qv::app::Mode;
using qv::app::Options;
using qv::app::UsageError;

// What a case expects of the options read; the fields not named keep their defaults.
struct Want {
  Mode mode = Mode::Window;
  std::string ssh{};      // "user|host|port" of the target, or empty for none
  std::string metrics{};  // "host|port", or empty for none
  // Milliseconds, as read_options stores them: "1765807392.5" seconds must come out as
  // 1765807392500, so a fraction of a second is kept.
  int64_t from = 0, to = 0;
  qv::history::ExportFormat format = qv::history::ExportFormat::Csv;
  std::vector<std::string> series{};
  bool processes = false;
};

// Flattens the optional target into one string so that an absent target and each part can be
// compared in one EXPECT_EQ; the port is joined as text.
std::string ssh_of(const Options& o) {
  return o.ssh ? o.ssh->user + "|" + o.ssh->host + "|" + o.ssh->port : "";
}

// The port is a number here, written with to_string, and the host comes out without brackets, as
// "[::1]:9464" gives "::1|9464".
std::string metrics_of(const Options& o) {
  return o.metrics ? o.metrics->host + "|" + std::to_string(o.metrics->port) : "";
}

// Designated initializers leave every other field of the command line at its default, so only
// --export and the range are given.
CommandLine export_range(const char* from, const char* to) {
  return {.export_history = true, .from = from, .to = to};
}

// The refusals are compared whole, so any change to their wording in read_options has to be copied
// into these constants.
constexpr char kAlongExport[] =
    "quorvane: --from, --to, --format, --series and --processes go with --export";
constexpr char kMetricsHere[] =
    "quorvane: --metrics serves this machine's figures beside --record or the window; it does not "
    "go with --export or --ssh";
constexpr char kSshAlone[] =
    "quorvane: --ssh shows another machine in the window; --record and --export work on this "
    "machine and do not go with it";
// The help after a time that cannot be read: "quorvane: cannot read the time \"TEXT" QV_TIME_HELP.
#define QV_TIME_HELP                                                                         \
  "\": give seconds since 1970 (1765807392) or a local date and time (2026-12-15T14:03:12, " \
  "2026-12-15 14:03, 2026-12-15), optionally with Z or +01:00"

// Each case is read and every Options field is compared with Want, so a field the case does not
// name is checked against its default as well.
TEST(Options, CommandLinesGiveTheirMode) {
  struct Case {
    const char* name;
    CommandLine line;
    Want want;
  };
  // Three --series arguments; splitting each at commas and dropping the empty pieces leaves four
  // names in their original order.
  CommandLine full_export = export_range("1765807392", "2026-12-15T13:03:12Z");
  full_export.format = "json";
  full_export.series = std::vector<std::string>{"cpu,memory/used", "gpu,", ",,net/eth0"};
  full_export.processes = true;
  const Case cases[] = {
      {"nothing: the window on this machine", {}, {}},
      {"--ssh: the window on another machine", {.ssh = "ann@box:2222"}, {.ssh = "ann|box|2222"}},
      {"--version wins over every other option, even one it would refuse",
       {.version = true, .record = true, .metrics = "x", .ssh = "-bad"},
       {.mode = Mode::Version}},
      {"--record", {.record = true}, {.mode = Mode::Record}},
      {"--record --metrics PORT listens on loopback",
       {.record = true, .metrics = "9464"},
       {.mode = Mode::Record, .metrics = "127.0.0.1|9464"}},
      {"--record --metrics ADDRESS:PORT",
       {.record = true, .metrics = "0.0.0.0:9100"},
       {.mode = Mode::Record, .metrics = "0.0.0.0|9100"}},
      {"--metrics alone: the window, serving its figures",
       {.metrics = "[::1]:9464"},
       {.metrics = "::1|9464"}},
      {"--record wins over --export, and the export's options are not read",
       {.record = true, .export_history = true, .from = "never"},
       {.mode = Mode::Record}},
      {"--export of a range, CSV by default",
       export_range("1765807392", "1765807392.5"),
       {.mode = Mode::Export, .from = 1765807392000, .to = 1765807392500}},
      {"--export with everything; series split at commas, empty names dropped",
       full_export,
       {.mode = Mode::Export,
        .from = 1765807392000,
        .to = 1797339792000,
        .format = qv::history::ExportFormat::Json,
        .series = {"cpu", "memory/used", "gpu", "net/eth0"},
        .processes = true}},
      {"--export on 29 February of leap years, in UTC and at an offset",
       export_range("2000-02-29T12:00Z", "2024-02-29T23:59:59+23:59"),
       {.mode = Mode::Export, .from = 951825600000, .to = 1709164859000}},
  };
  // A case that read_options refuses stops the test at once, printing the case's name and the
  // refusal's message.
  for (const auto& c : cases) {
    auto read = qv::app::read_options(c.line);
    ASSERT_TRUE(std::holds_alternative<Options>(read))
        << c.name << ": " << std::get<UsageError>(read).message;
    const Options& o = std::get<Options>(read);
    EXPECT_EQ(o.mode, c.want.mode) << c.name;
    EXPECT_EQ(ssh_of(o), c.want.ssh) << c.name;
    EXPECT_EQ(metrics_of(o), c.want.metrics) << c.name;
    EXPECT_EQ(o.export_request.from, c.want.from) << c.name;
    EXPECT_EQ(o.export_request.to, c.want.to) << c.name;
    EXPECT_EQ(o.export_request.format, c.want.format) << c.name;
    EXPECT_EQ(o.export_request.series, c.want.series) << c.name;
    EXPECT_EQ(o.export_request.processes, c.want.processes) << c.name;
  }
}

// The bool in each UsageError tells whether the usage is printed after the message: true for
// options that do not go together, false for a value that cannot be read.
TEST(Options, RefusalsSayWhyAndCombinationsAddTheUsage) {
  struct Case {
    CommandLine line;
    UsageError want;
  };
  // A valid range, so that the format is the only thing refused.
  CommandLine bad_format = export_range("1", "2");
  bad_format.format = "xml";
  // The order of the checks can be read from the table: --from with --ssh is refused as needing
  // --export rather than as --ssh combined with something, so that check comes first; --record
  // with --ssh is refused before the bad --metrics value is read; an empty --series still counts
  // as given; and from a pair of unreadable times only the first is named.
  const Case cases[] = {
      // Options that go only with another mode.
      {{.metrics = "9464", .export_history = true}, {kMetricsHere, true}},
      {{.metrics = "9464", .ssh = "box"}, {kMetricsHere, true}},
      {{.from = "1"}, {kAlongExport, true}},
      {{.to = "1"}, {kAlongExport, true}},
      {{.format = "csv"}, {kAlongExport, true}},
      {{.series = std::vector<std::string>{}}, {kAlongExport, true}},
      {{.processes = true}, {kAlongExport, true}},
      {{.from = "1", .ssh = "box"}, {kAlongExport, true}},
      {{.export_history = true}, {"quorvane: --export needs --from TIME and --to TIME", true}},
      {{.export_history = true, .from = "1"},
       {"quorvane: --export needs --from TIME and --to TIME", true}},
      // --ssh shows another machine; the headless modes work on this one.
      {{.record = true, .ssh = "box"}, {kSshAlone, true}},
      {{.record = true, .metrics = "nope", .ssh = "box"}, {kSshAlone, true}},
      {{.export_history = true, .from = "1", .to = "2", .ssh = "box"}, {kSshAlone, true}},
      // Values that cannot be read.
      {{.record = true, .metrics = "[::1"},
       {"quorvane: --metrics [::1: an IPv6 address is written in brackets: [ADDRESS]:PORT "
        "(expected [ADDRESS:]PORT)",
        false}},
      {{.record = true, .metrics = "host:0"},
       {"quorvane: --metrics host:0: the port \"0\" is not a number from 1 to 65535 (expected "
        "[ADDRESS:]PORT)",
        false}},
      {{.metrics = "host:0"},
       {"quorvane: --metrics host:0: the port \"0\" is not a number from 1 to 65535 (expected "
        "[ADDRESS:]PORT)",
        false}},
      {export_range("yesterday", "bad too"),
       {"quorvane: cannot read the time \"yesterday" QV_TIME_HELP, false}},
      {export_range("1", "bad too"),
       {"quorvane: cannot read the time \"bad too" QV_TIME_HELP, false}},
      {export_range("2", "1"), {"quorvane: --from is after --to", false}},
      // Milliseconds since 1970 would be read as seconds thousands of years away.
      {export_range("1765807392000", "1765807393000"),
       {"quorvane: the time \"1765807392000\" looks like milliseconds since 1970; give seconds "
        "(1765807392)",
        false}},
      {export_range("1", "1765807393000"),
       {"quorvane: the time \"1765807393000\" looks like milliseconds since 1970; give seconds "
        "(1765807393)",
        false}},
      // Dates and times that do not exist are refused, not carried into the next month or day.
      {export_range("2026-02-31", "1"),
       {"quorvane: cannot read the time \"2026-02-31" QV_TIME_HELP, false}},
      {export_range("2026-04-31T10:00", "1"),
       {"quorvane: cannot read the time \"2026-04-31T10:00" QV_TIME_HELP, false}},
      {export_range("2025-02-29", "1"),
       {"quorvane: cannot read the time \"2025-02-29" QV_TIME_HELP, false}},
      {export_range("1900-02-29Z", "1"),
       {"quorvane: cannot read the time \"1900-02-29Z" QV_TIME_HELP, false}},
      {export_range("2026-13-01", "1"),
       {"quorvane: cannot read the time \"2026-13-01" QV_TIME_HELP, false}},
      {export_range("1", "2026-12-15T24:00"),
       {"quorvane: cannot read the time \"2026-12-15T24:00" QV_TIME_HELP, false}},
      {export_range("1", "2026-12-15 14:60"),
       {"quorvane: cannot read the time \"2026-12-15 14:60" QV_TIME_HELP, false}},
      {export_range("1", "2026-12-15T14:03+24:00"),
       {"quorvane: cannot read the time \"2026-12-15T14:03+24:00" QV_TIME_HELP, false}},
      {export_range("1", "2026-12-15T14:03-0560"),
       {"quorvane: cannot read the time \"2026-12-15T14:03-0560" QV_TIME_HELP, false}},
      {bad_format, {"quorvane: unknown format \"xml\": use csv or json", false}},
      {{.ssh = ""}, {"quorvane: --ssh : the host is empty (expected [USER@]HOST[:PORT])", false}},
      {{.ssh = "-oProxyCommand=x"},
       {"quorvane: --ssh -oProxyCommand=x: a host or user that begins with - (expected "
        "[USER@]HOST[:PORT])",
        false}},
  };
  // A case that read_options accepts stops the test; otherwise the whole UsageError, message and
  // usage flag, must equal the expected one.
  for (const auto& c : cases) {
    auto read = qv::app::read_options(c.line);
    ASSERT_TRUE(std::holds_alternative<UsageError>(read)) << c.want.message;
    EXPECT_EQ(std::get<UsageError>(read), c.want);
  }
}

}  // namespace
