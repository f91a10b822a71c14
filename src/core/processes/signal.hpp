#pragma once
// Sending a process one of the signals the process table's menu offers: ending it politely
// (SIGTERM), killing it, stopping and continuing it, and the hang-up and interrupt signals.
#include <cstdint>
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

// Sends the signal to process `pid` through a process descriptor, as kill_process does. With
// `start_ticks` (the start the caller saw, as the rows give it) an id that now names another
// process is not signalled. Nothing on success, else the error text: "Invalid PID: ", "No
// process found with PID " or "Failed to send SIGTERM to process with PID ", each followed by
// the pid text as received; a failure whose reason is known names the process and says why
// (a kernel thread, a zombie, permission denied).
std::optional<std::string> signal_process(const SysRoot& root, const std::string& pid,
                                          const SignalKind& signal,
                                          std::optional<uint64_t> start_ticks = std::nullopt);

// What signal_process and kill_process share: the checks of `pid`, the look-up and the delivery
// of `signal`. `failure` begins the error text of a refused signal ("Failed to kill process
// with PID "); the pid text follows it.
std::optional<std::string> deliver_signal(const SysRoot& root, const std::string& pid,
                                          std::optional<uint64_t> start_ticks, int signal,
                                          const std::string& failure);

}  // namespace qv
