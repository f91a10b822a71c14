#pragma once
// The nine settings commands: get_configs, the seven section writes (argument key `configs`) and
// set_default_config. All run on the worker pool.
#include "protocol/command.hpp"

namespace qv {

asio::awaitable<Outcome> get_configs_command(Json arg, CommandEnv env);
asio::awaitable<Outcome> set_processes_configs_command(Json arg, CommandEnv env);
asio::awaitable<Outcome> set_performance_configs_command(Json arg, CommandEnv env);
asio::awaitable<Outcome> set_sensors_configs_command(Json arg, CommandEnv env);
asio::awaitable<Outcome> set_disks_configs_command(Json arg, CommandEnv env);
asio::awaitable<Outcome> set_navbar_configs_command(Json arg, CommandEnv env);
asio::awaitable<Outcome> set_heatbar_configs_command(Json arg, CommandEnv env);
asio::awaitable<Outcome> set_language_config_command(Json arg, CommandEnv env);
asio::awaitable<Outcome> set_default_config_command(Json arg, CommandEnv env);

}  // namespace qv
