#include "processes/commands.hpp"

#include <unistd.h>

#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>
#include <chrono>

#include "processes/details.hpp"
#include "processes/kill.hpp"
#include "processes/list.hpp"
#include "processes/process_dirs.hpp"
#include "processes/sampling.hpp"
#include "processes/signal.hpp"
#include "processes/snapshot.hpp"
#include "protocol/args.hpp"
#include "protocol/decode.hpp"

namespace qv {

asio::awaitable<std::vector<ProcessRow>> get_processes(SysRoot root) {
  sysinfo::ProcFs proc(root);
  auto ids = proc.pids();
  // One snapshot serves the CPU shares, the read and write speeds and the rows' disk totals:
  // each process's stat and io files are read once before the wait and once after it, for all
  // of them.
  sysinfo::ProcessSnapshot snapshot(proc, ids);
  auto t1 = get_total_cpu_time(root);
  snapshot.refresh();
  auto cpu_firsts = read_cpu_firsts(ids, snapshot);
  auto read_firsts = disk_first_totals(ids, snapshot, true);
  auto write_firsts = disk_first_totals(ids, snapshot, false);

  // The one wait, a timer: no worker thread is held while it runs.
  asio::steady_timer timer(co_await asio::this_coro::executor, std::chrono::seconds(1));
  co_await timer.async_wait(asio::use_awaitable);

  auto t2 = get_total_cpu_time(root);
  snapshot.refresh();
  // An unreadable /proc/stat leaves every share empty; it is not an error of the table.
  std::vector<CpuShare> shares;
  if (t1.total && t2.total) shares = read_cpu_shares(cpu_firsts, snapshot, *t1.total, *t2.total);
  auto reads = disk_speeds(read_firsts, snapshot, true);
  auto writes = disk_speeds(write_firsts, snapshot, false);
  co_return build_process_rows(root, ids, std::move(shares), std::move(reads), std::move(writes),
                               snapshot);
}

asio::awaitable<Outcome> get_processes_command(Json, CommandEnv env) {
  auto rows = co_await get_processes(env.root);
  co_return Outcome::ok_text(to_json_text(rows));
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
  auto pid = text_arg(args, "pid", refused);
  if (!pid) return refused;
  auto name = text_arg(args, "signal", refused);
  if (!name) return refused;
  auto signal = signal_named(*name);
  if (!signal) {
    return Outcome::bad_arg("signal", invalid_value(args["signal"], signal_names_text()));
  }
  std::optional<uint64_t> start_ticks;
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
  long ticks = ::sysconf(_SC_CLK_TCK);
  auto answer = read_process_details(env.root, *pid, ticks > 0 ? static_cast<uint64_t>(ticks) : 100,
                                     start_ticks);
  if (auto* error = std::get_if<std::string>(&answer)) co_return Outcome::error(*error);
  co_return Outcome::ok(to_json(std::get<ProcessDetails>(answer)));
}

}  // namespace qv
