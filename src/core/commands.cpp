// The core's rows of the command table: each command's name, where it runs, its argument key and
// its handler. Each subsystem keeps its handlers in src/core/<subsystem>/commands.cpp; the
// program's whole table is built in src/app/program_commands.cpp.
#include "protocol/command.hpp"
// -- includes: settings
#include "settings/commands.hpp"
// -- includes: machine, processes
#include "machine/commands.hpp"
#include "processes/commands.hpp"
// -- includes: process groups
#include "groups/commands.hpp"
// -- includes: hardware, storage, network
#include "hardware/commands.hpp"
#include "hardware/gpu_processes.hpp"
#include "network/commands.hpp"
#include "storage/commands.hpp"

namespace qv {

CommandTable core_commands() {
  // The one state of the table: get_gpu_processes keeps its previous reading between calls.
  auto gpu_processes = std::make_shared<GpuProcessCollector>();
  return {
      // -- commands: settings
      {"get_configs", Runs::Worker, "", {}, get_configs_command},
      {"set_processes_configs", Runs::Worker, "configs", {}, set_processes_configs_command},
      {"set_performance_configs", Runs::Worker, "configs", {}, set_performance_configs_command},
      {"set_sensors_configs", Runs::Worker, "configs", {}, set_sensors_configs_command},
      {"set_disks_configs", Runs::Worker, "configs", {}, set_disks_configs_command},
      {"set_navbar_configs", Runs::Worker, "configs", {}, set_navbar_configs_command},
      {"set_heatbar_configs", Runs::Worker, "configs", {}, set_heatbar_configs_command},
      {"set_language_config", Runs::Worker, "configs", {}, set_language_config_command},
      {"set_default_config", Runs::Worker, "", {}, set_default_config_command},
      // -- commands: machine, processes
      {"get_mem_info", Runs::Inline, "", get_mem_info_command, {}},
      {"get_total_usages", Runs::Worker, "", {}, get_total_usages_command},
      {"get_processes", Runs::Worker, "", {}, get_processes_command},
      {"kill_process", Runs::Inline, "process", kill_process_command, {}},
      {"signal_process", Runs::Inline, kArgsObject, signal_process_command, {}},
      {"get_process_details", Runs::Worker, kArgsObject, {}, get_process_details_command},
      {"get_cpu_informations", Runs::Worker, "", {}, get_cpu_informations_command},
      // -- commands: process groups
      {"get_process_groups", Runs::Worker, "", {}, get_process_groups_command},
      // -- commands: hardware, storage, network
      {"get_sensors", Runs::Inline, "", get_sensors_command, {}},
      {"get_batteries", Runs::Inline, "", get_batteries_command, {}},
      {"get_gpu_informations", Runs::Worker, "", {}, get_gpu_informations_command},
      {"get_gpu_processes", Runs::Worker, "", {}, get_gpu_processes_command(gpu_processes)},
      {"get_disks", Runs::Worker, "", {}, get_disks_command},
      {"get_network", Runs::Worker, "", {}, get_network_command},
      {"get_interfaces", Runs::Worker, "", {}, get_interfaces_command},
  };
}

}  // namespace qv
