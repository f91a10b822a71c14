#pragma once
// Our battery reader over the power-supply class (/sys/class/power_supply): which supplies are
// system batteries, and the figures in SI units derived from each one's attribute files.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "system/sysroot.hpp"

namespace qv {

// The raw attributes of one supply directory that the figures are derived from. Energies are in
// µWh, charges in µAh, voltages in µV, currents in µA, power in µW, temperature in tenths of a
// degree Celsius, capacity in percent; each is absent when its file is missing or does not parse.
struct PowerSupplyAttributes {
  std::optional<std::string> model_name, status, technology;
  std::optional<int64_t> cycle_count;
  std::optional<int64_t> energy_now, energy_avg, energy_full, energy_full_design;
  std::optional<int64_t> charge_now, charge_avg, charge_full, charge_full_design;
  std::optional<int64_t> voltage_now, voltage_avg;
  std::optional<int64_t> power_now, power_avg, current_now, current_avg;
  std::optional<int64_t> capacity, temp;
};

// The five charge states and the chemistries, as the records name them.
enum class BatteryState { Unknown, Charging, Discharging, Empty, Full };
std::string_view state_word(BatteryState s);
std::string_view technology_word(std::string_view kernel_technology);
// The kernel `status` text in any letter case ("Not charging" and the rest count as Unknown).
BatteryState parse_battery_state(std::string_view kernel_status);

struct BatteryReading {
  std::optional<std::string> model;
  BatteryState state = BatteryState::Unknown;
  std::string technology = "Unknown";
  std::optional<uint32_t> cycle_count;
  double energy_j = 0;         // energy now stored
  double state_of_charge = 0;  // ratio 0..1
  double state_of_health = 0;  // full ÷ design
  std::optional<double> temperature_c;
  std::optional<double> time_to_full_s;
  std::optional<double> time_to_empty_s;
};

// Derives the figures from one supply's attributes: energy from energy_now (energy_avg), else
// charge_now (charge_avg) × voltage; state of charge from capacity, else energy ÷ full energy;
// health from full ÷ design; power from power_now (power_avg), else current × voltage, taken as
// a magnitude since some drivers sign the current by direction; the time estimates only while
// charging (at most 10 hours) or discharging (at most 10 days) with a non-zero power draw.
BatteryReading derive_battery(const PowerSupplyAttributes& a);

struct PowerSupplyListing {
  std::vector<PowerSupplyAttributes> batteries;  // in the class directory's order
  std::optional<std::string> error;              // the class directory exists but cannot be listed
};

// Reads every supply whose `type` is Battery and whose `scope` is not Device. A missing class
// directory gives no batteries; a supply that vanishes while it is read is skipped.
PowerSupplyListing read_system_batteries(const SysRoot& root);

}  // namespace qv
