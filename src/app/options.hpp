#pragma once
// The program's command line as one plain record. GApplication reads the options (main.cpp);
// read_options checks their values and combinations in one place, before anything runs, and
// gives the mode with what it needs, or the refusal. No GTK here.
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "history/export.hpp"
#include "metrics/endpoint.hpp"
#include "remote/ssh_target.hpp"

namespace qv::app {

// The options as given, unchecked: each is absent unless it was on the command line.
struct CommandLine {
  bool version = false;
  bool record = false;
  std::optional<std::string> metrics{};
  bool export_history = false;
  std::optional<std::string> from{};
  std::optional<std::string> to{};
  std::optional<std::string> format{};
  std::optional<std::vector<std::string>> series{};  // each --series given, in order
  bool processes = false;
  std::optional<std::string> ssh{};
};

enum class Mode {
  Window,   // the window (the default) [--ssh TARGET | --metrics ADDRESS]
  Version,  // --version
  Record,   // --record [--metrics ADDRESS]
  Export,   // --export --from --to [--format] [--series] [--processes]
};

struct Options {
  Mode mode = Mode::Window;
  std::optional<remote::SshTarget> ssh{};           // Window: the machine shown, else this one
  std::optional<metrics::ListenAddress> metrics{};  // Record, Window: the endpoint beside it
  history::ExportRequest export_request{};          // Export: the range and its form
};

// A command line the program refuses, with exit status 2: the line for standard error, and
// whether the usage follows it (options that do not go together, rather than a value that
// cannot be read).
struct UsageError {
  std::string message{};
  bool with_usage = false;
  bool operator==(const UsageError&) const = default;
};

// --version wins over every other option; then --record, then --export, then the window. An
// option that only goes with another mode (--metrics with --export, --from without --export) is
// refused, and so are --ssh with --record or --export, which run on this machine, and --ssh with
// --metrics, which serves this machine's figures.
std::variant<Options, UsageError> read_options(const CommandLine& line);

}  // namespace qv::app
