#pragma once
// The hardware's commands: get_sensors, get_batteries, get_gpu_informations and
// get_gpu_processes.
#include <memory>

#include "protocol/command.hpp"

namespace qv {

Outcome get_sensors_command(const Json& arg, const CommandEnv& env);
// The error text when the power-supply class cannot be listed.
Outcome get_batteries_command(const Json& arg, const CommandEnv& env);
// Null when no card could be described; the failure lines go to standard error.
asio::awaitable<Outcome> get_gpu_informations_command(Json arg, CommandEnv env);

class GpuProcessCollector;
// The processes using a graphics card, busy over the interval since the collector's previous
// call; [] when there is no DRM card and no NVML.
WorkerHandler get_gpu_processes_command(std::shared_ptr<GpuProcessCollector> collector);

}  // namespace qv
