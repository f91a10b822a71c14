#pragma once
// Sending a process one of the signals the process table's menu offers: ending it politely
// (SIGTERM), killing it, stopping and continuing it, and the hang-up and interrupt signals.
#include <optional>
#include <string>
#include <string_view>

#include "system/sysroot.hpp"

namespace qv {

// A signal the page may ask for, by its name in the command ("term").
struct SignalKind {
  std::string_view name;   // "term"
  std::string_view label;  // "SIGTERM", named in the error texts
  int number;
};

// The signal of a name: "term", "kill", "stop", "cont", "hup" or "int"; nothing for any other
// text (names are matched exactly, lower case).
std::optional<SignalKind> signal_named(std::string_view name);

// The names signal_named knows, as the argument error lists them: "one of `term`, `kill`,
// `stop`, `cont`, `hup`, `int`".
std::string signal_names_text();

// Sends the signal to process `pid` through a process descriptor, as kill_process does. Nothing
// on success, else the error text: "Invalid PID: ", "No process found with PID " or
// "Failed to send SIGTERM to process with PID ", each followed by the pid text as received.
std::optional<std::string> signal_process(const SysRoot& root, const std::string& pid,
                                          const SignalKind& signal);

}  // namespace qv
