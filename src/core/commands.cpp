// The command table: every command the page can call, where it runs and its argument key.
// Each collector module keeps its handlers in src/core/<module>.cpp and lists them here,
// below its own marker.
#include "command.hpp"
// -- includes: config
#include "config_commands.hpp"
// -- includes: memory, total_usages, proc
// -- includes: cpu, sensors, battery
#include "battery.hpp"
#include "cpu.hpp"
#include "sensors.hpp"
// -- includes: gpu, disk, network
#include "disk.hpp"
#include "gpu.hpp"
#include "network.hpp"

namespace qv {

CommandTable command_table() {
  CommandTable table;
  // -- commands: config (settings)
  add_config_commands(table);
  // -- commands: memory, total_usages, proc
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
