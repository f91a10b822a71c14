#include "machine/commands.hpp"

#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>
#include <chrono>
#include <vector>

#include "machine/cpu.hpp"
#include "machine/cpu_times.hpp"
#include "machine/memory.hpp"
#include "machine/total_usages.hpp"

namespace qv {

Outcome get_mem_info_command(const Json&, const CommandEnv& env) {
  return Outcome::ok(to_json(get_mem_info(env.root)));
}

asio::awaitable<Outcome> get_cpu_informations_command(Json, CommandEnv env) {
  auto info = read_cpu_description(env.root);
  if (!info) co_return Outcome::ok(nullptr);
  CpuSnapshot snapshot(env.root);
  // The worker is free while the timer runs.
  asio::steady_timer timer(env.executor, std::chrono::milliseconds(200));
  co_await timer.async_wait(asio::use_awaitable);
  snapshot.refresh();
  std::vector<float> usages;
  for (const auto& cpu : snapshot.cpus()) usages.push_back(cpu.usage);
  info->usage = mean_usage(usages);
  co_return Outcome::ok(to_json(*info));
}

asio::awaitable<Outcome> get_total_usages_command(Json, CommandEnv env) {
  auto memory = get_memory_usage_percentage(env.root);
  if (!memory) co_return Outcome::ok(nullptr);

  auto first = read_cpu_times(env.root);
  if (!first.times) co_return Outcome::error(first.error);
  asio::steady_timer timer(env.executor, std::chrono::seconds(1));
  co_await timer.async_wait(asio::use_awaitable);
  auto second = read_cpu_times(env.root);
  if (!second.times) co_return Outcome::error(second.error);

  auto processes = get_running_processes_count(env.root);
  if (!processes) co_return Outcome::ok(nullptr);

  TotalUsage usage{*memory, cpu_usage_percentage(*first.times, *second.times), *processes};
  co_return Outcome::ok(to_json(usage));
}

}  // namespace qv
