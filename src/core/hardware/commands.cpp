/*
 * Wraps the hardware readers as command handlers that return an Outcome with a JSON payload. The
 * sensor and battery handlers run straight through. The GPU handlers are coroutines, and the
 * process handler captures a shared collector that every call reuses.
 */
#include "hardware/commands.hpp"

#include <iostream>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "hardware/battery.hpp"
#include "hardware/gpu.hpp"
#include "hardware/gpu_processes.hpp"
#include "hardware/sensors.hpp"

namespace qv {

Outcome get_sensors_command(const Json&, const CommandEnv& env) {
  Json list = Json::array();
  for (const auto& chip : get_hwmon_data(env.root)) list.push_back(to_json(chip));
  return Outcome::ok(std::move(list));
}

Outcome get_batteries_command(const Json&, const CommandEnv& env) {
  auto result = get_batteries(env.root);
  // A listing error becomes an error outcome, not an empty list.
  if (auto* error = std::get_if<std::string>(&result)) return Outcome::error(*error);
  Json list = Json::array();
  for (const auto& b : std::get<std::vector<BatteryData>>(result)) list.push_back(to_json(b));
  return Outcome::ok(std::move(list));
}

asio::awaitable<Outcome> get_gpu_informations_command(Json, CommandEnv env) {
  // Each failure line is written whole, so lines of overlapping calls do not interleave.
  std::ostringstream lines;
  auto info = collect_gpu_informations(env.root, lines);
  if (!lines.str().empty()) std::cerr << lines.str() << std::flush;
  // Missing GPU information still gives an ok outcome, with a JSON null payload.
  co_return Outcome::ok(info ? to_json(*info) : Json(nullptr));
}

WorkerHandler get_gpu_processes_command(std::shared_ptr<GpuProcessCollector> collector) {
  // The lambda holds its own copy of the shared_ptr, so the collector lives as long as the
  // handler.
  return [collector](Json, CommandEnv env) -> asio::awaitable<Outcome> {
    co_return Outcome::ok(to_json(collector->collect(env.root)));
  };
}

}  // namespace qv
