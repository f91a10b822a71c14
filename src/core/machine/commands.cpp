#include "machine/commands.hpp"

#include <algorithm>
#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>
#include <chrono>
#include <memory>
#include <utility>
#include <vector>

#include "machine/cpu.hpp"
#include "machine/cpu_times.hpp"
#include "machine/memory.hpp"
#include "machine/total_usages.hpp"
#include "processes/shared_sampler.hpp"

namespace qv {

namespace {

// The performance page asks for the memory with the processors, whose reading holds meminfo: a
// reading this recent serves it.
constexpr double kMemoryReadingAge = 1.0;

}  // namespace

Outcome get_mem_info_command(const Json&, const CommandEnv& env) {
  // It runs on the thread that receives the messages, so it never waits for a reading: without
  // a recent one it reads the file itself.
  auto reading = shared_sampler(env.root).recent(kMemoryReadingAge, false);
  if (reading && reading->meminfo) return Outcome::ok(to_json(parse_meminfo(*reading->meminfo)));
  return Outcome::ok(to_json(get_mem_info(env.root)));
}

namespace {

// The performance page asks for the processors every second: a reading this recent serves it.
constexpr double kProcessorReadingAge = 0.5;
// The span the processors' usage is measured over, at least.
constexpr double kProcessorInterval = 0.2;
// The table's head asks every 2 s, with the table: a reading this recent serves it.
constexpr double kTotalsReadingAge = 1.0;
constexpr double kTotalsInterval = 1.0;

// The latest shared reading and the newest at least `interval` seconds older. With no such
// earlier reading (the first call), the second is taken once the interval has passed, waiting on
// a timer: the worker is free meanwhile.
asio::awaitable<std::pair<std::shared_ptr<const Reading>, std::shared_ptr<const Reading>>>
reading_pair(const CommandEnv& env, double max_age, double interval) {
  auto& sampler = shared_sampler(env.root);
  auto now = sampler.latest(max_age, false);
  auto before = sampler.before(*now, interval, false);
  if (!before) {
    before = now;
    const double waited = SharedSampler::steady_seconds() - now->monotonic_s;
    const double left = std::max(0.0, interval - waited);
    asio::steady_timer timer(env.executor, std::chrono::duration_cast<std::chrono::nanoseconds>(
                                               std::chrono::duration<double>(left)));
    co_await timer.async_wait(asio::use_awaitable);
    now = sampler.latest(0.0, false);
  }
  co_return std::pair{std::move(now), std::move(before)};
}

}  // namespace

asio::awaitable<Outcome> get_cpu_informations_command(Json, CommandEnv env) {
  auto info = read_cpu_description(env.root);
  if (!info) co_return Outcome::ok(nullptr);
  auto [now, before] = co_await reading_pair(env, kProcessorReadingAge, kProcessorInterval);
  std::vector<ProcessorTimes> first, second;
  if (before->cpu) first = processor_times_of(*before->cpu);
  if (now->cpu) second = processor_times_of(*now->cpu);
  info->usage = mean_usage(cpu_usages(first, second));
  co_return Outcome::ok(to_json(*info));
}

asio::awaitable<Outcome> get_total_usages_command(Json, CommandEnv env) {
  auto [now, before] = co_await reading_pair(env, kTotalsReadingAge, kTotalsInterval);
  auto memory = now->meminfo ? memory_usage_percentage(*now->meminfo) : std::nullopt;
  if (!memory) co_return Outcome::ok(nullptr);

  if (!before->cpu) co_return Outcome::error("Failed to read /proc/stat");
  auto first = cpu_times_of(*before->cpu);
  if (!first.times) co_return Outcome::error(first.error);
  if (!now->cpu) co_return Outcome::error("Failed to read /proc/stat");
  auto second = cpu_times_of(*now->cpu);
  if (!second.times) co_return Outcome::error(second.error);

  if (!now->process_count) co_return Outcome::ok(nullptr);

  TotalUsage usage{*memory, cpu_usage_percentage(*first.times, *second.times), *now->process_count};
  co_return Outcome::ok(to_json(usage));
}

}  // namespace qv
