// The command table: every command the page can call, where it runs and its argument key.
// Each collector module keeps its handlers in src/core/<module>.cpp and lists them here,
// below its own marker.
#include "protocol/command.hpp"
// -- includes: config
#include "settings/commands.hpp"
// -- includes: memory, total_usages, proc
#include "machine/memory.hpp"
#include "machine/total_usages.hpp"
#include "processes/kill.hpp"
#include "processes/list.hpp"
// -- includes: cpu, sensors, battery
#include "hardware/battery.hpp"
#include "hardware/sensors.hpp"
#include "machine/cpu.hpp"
// -- includes: gpu, disk, network
#include "hardware/gpu.hpp"
#include "network/network.hpp"
#include "storage/disk.hpp"

namespace qv {

CommandTable command_table() {
  CommandTable table;
  // -- commands: config (settings)
  add_config_commands(table);
  // -- commands: memory, total_usages, proc
  table.push_back({"get_mem_info", Runs::Inline, "", get_mem_info_command, {}});
  table.push_back({"get_total_usages", Runs::Worker, "", {}, get_total_usages});
  table.push_back({"get_processes", Runs::Worker, "", {}, get_processes_command});
  table.push_back({"kill_process", Runs::Inline, "process", kill_process_command, {}});
  // -- commands: cpu, sensors, battery
  table.push_back(get_cpu_informations_command());
  table.push_back(get_sensors_command());
  table.push_back(get_batteries_command());
  // -- commands: gpu, disk, network
  table.push_back({"get_gpu_informations", Runs::Worker, "", {}, get_gpu_informations});
  table.push_back({"get_disks", Runs::Worker, "", {}, get_disks});
  table.push_back({"get_network", Runs::Worker, "", {}, get_network});
  table.push_back({"get_interfaces", Runs::Worker, "", {}, get_interfaces});
  return table;
}

}  // namespace qv
