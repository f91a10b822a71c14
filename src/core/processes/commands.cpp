/*
 * Binds the process table's four commands to their workers. Each command unpacks its arguments
 * from the message and hands them to a reader or signaller under the command's root. Argument
 * problems come back as bad-argument outcomes before any process is touched. A worker's error text
 * becomes an error outcome, and a success carries null, the rows' JSON text or the details object.
 */
#include "processes/commands.hpp"

#include <unistd.h>

#include "processes/details.hpp"
#include "processes/kill.hpp"
#include "processes/list.hpp"
#include "processes/shared_sampler.hpp"
#include "processes/signal.hpp"
#include "processes/table.hpp"
#include "protocol/args.hpp"
#include "protocol/decode.hpp"

namespace qv {

std::vector<ProcessRow> get_processes(const SysRoot& root) {
  auto& sampler = shared_sampler(root);
  // The shared sampler's newest reading is reused while it is no older than kProcessReadingAge (1
  // s), so calls landing in the same period read /proc once.
  auto now = sampler.latest(kProcessReadingAge, true);
  // The earlier reading the shares and speeds are measured against: the newest at least a
  // second older. Before there is one (the program's first call), the rows come at once with
  // those figures absent, as for a process that has just started.
  auto before = sampler.before(*now, 1.0, true);
  return process_rows(*now, before.get());
}

asio::awaitable<Outcome> get_processes_command(Json, CommandEnv env) {
  co_return Outcome::ok_text(to_json_text(get_processes(env.root)));
}

Outcome kill_process_command(const Json& arg, const CommandEnv& env) {
  std::string problem;
  auto process = process_from_json(arg, problem);
  if (!process) return Outcome::bad_args(problem);
  auto error = kill_process(env.root, *process);
  if (error) return Outcome::error(*error);
  return Outcome::ok(nullptr);
}

Outcome signal_process_command(const Json& args, const CommandEnv& env) {
  Outcome refused;
  // When text_arg gives nothing, it has put the refusal in `refused`, so each check only returns
  // that outcome.
  auto pid = text_arg(args, "pid", refused);
  if (!pid) return refused;
  auto name = text_arg(args, "signal", refused);
  if (!name) return refused;
  auto signal = signal_named(*name);
  if (!signal) {
    return Outcome::bad_arg("signal", invalid_value(args["signal"], signal_names_text()));
  }
  std::optional<uint64_t> start_ticks;
  // An absent start_ticks stays empty, and the id is then signalled whichever process now holds
  // it; a present value that is not a u64 is refused.
  if (!optional_u64_arg(args, "start_ticks", start_ticks, refused)) return refused;
  auto error = signal_process(env.root, *pid, *signal, start_ticks);
  if (error) return Outcome::error(*error);
  return Outcome::ok(nullptr);
}

asio::awaitable<Outcome> get_process_details_command(Json args, CommandEnv env) {
  Outcome refused;
  auto pid = text_arg(args, "pid", refused);
  if (!pid) co_return refused;
  std::optional<uint64_t> start_ticks;
  if (!optional_u64_arg(args, "start_ticks", start_ticks, refused)) co_return refused;
  // sysconf gives -1 when the rate is unknown, and 100 ticks a second is used then, the same
  // fallback start_time_ms and elapsed_seconds apply to 0.
  long ticks = ::sysconf(_SC_CLK_TCK);
  auto answer = read_process_details(env.root, *pid, ticks > 0 ? static_cast<uint64_t>(ticks) : 100,
                                     start_ticks);
  if (auto* error = std::get_if<std::string>(&answer)) co_return Outcome::error(*error);
  co_return Outcome::ok(to_json(std::get<ProcessDetails>(answer)));
}

}  // namespace qv
