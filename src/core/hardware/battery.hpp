#pragma once
// The system batteries in display units, as `get_batteries` answers them.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "hardware/battery_reader.hpp"
#include "system/json.hpp"
#include "system/sysroot.hpp"

namespace qv {

struct BatteryData {
  std::optional<std::string> model;
  std::string state;
  std::optional<uint32_t> cycle_count;
  uint32_t energy = 0;                   // Wh
  std::optional<uint32_t> time_to_full;  // minutes
  std::string technology;
  std::optional<uint32_t> time_to_empty;  // minutes
  std::optional<uint32_t> temperature;    // °C
  uint32_t state_of_health = 0;           // percent
  uint32_t percentage = 0;                // percent
};

Json to_json(const BatteryData& battery);

// Rounds half away from zero in single precision and saturates into 32 bits: negative and
// not-a-number give 0, anything from 2^32 up gives 4294967295.
uint32_t round_u32(float value);

// Converts the reader's figures: joules to Wh, seconds to minutes, ratios to percent.
BatteryData to_battery_data(const BatteryReading& reading);

// Every system battery, or the error text when the power-supply class cannot be listed.
std::variant<std::vector<BatteryData>, std::string> get_batteries(const SysRoot& root);

}  // namespace qv
