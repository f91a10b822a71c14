/*
 * Turns the reader's SI figures into whole display units and JSON. get_batteries lists supplies
 * with read_system_batteries, derives each one with derive_battery and converts it with
 * to_battery_data. A listing error becomes the string alternative instead of a list.
 */
#include "hardware/battery.hpp"

#include <cmath>

namespace qv {

namespace {

// An absent figure stays absent instead of becoming 0; 5400 s divided by 60 gives 90 minutes.
std::optional<uint32_t> rounded(const std::optional<double>& v, float divisor) {
  if (!v) return std::nullopt;
  return round_u32(static_cast<float>(*v) / divisor);
}

}  // namespace

uint32_t round_u32(float value) {
  float r = std::round(value);
  // A comparison with NaN is false, so NaN falls here along with zero and negative values.
  if (!(r > 0.0f)) return 0;  // negative, zero or not a number
  // Every float below 2^32 fits in 32 bits, so only larger values need saturating.
  if (r >= 4294967296.0f) return UINT32_MAX;
  return static_cast<uint32_t>(r);
}

Json to_json(const BatteryData& b) {
  Json j = Json::object();
  j["model"] = or_null(b.model);
  j["state"] = b.state;
  j["cycle_count"] = or_null(b.cycle_count);
  j["energy"] = b.energy;
  j["time_to_full"] = or_null(b.time_to_full);
  j["technology"] = b.technology;
  j["time_to_empty"] = or_null(b.time_to_empty);
  j["temperature"] = or_null(b.temperature);
  j["state_of_health"] = b.state_of_health;
  j["percentage"] = b.percentage;
  return j;
}

BatteryData to_battery_data(const BatteryReading& r) {
  BatteryData b;
  b.model = r.model;
  b.state = std::string(state_word(r.state));
  b.time_to_full = rounded(r.time_to_full_s, 60.0f);
  b.technology = r.technology;
  b.time_to_empty = rounded(r.time_to_empty_s, 60.0f);
  b.temperature = rounded(r.temperature_c, 1.0f);
  // 36000 J divided by 3600 gives 10 Wh; a health of 0.873 gives 87.3, which rounds to 87.
  b.energy = round_u32(static_cast<float>(r.energy_j) / 3600.0f);
  b.state_of_health = round_u32(static_cast<float>(r.state_of_health) * 100.0f);
  b.percentage = round_u32(static_cast<float>(r.state_of_charge) * 100.0f);
  b.cycle_count = r.cycle_count;
  return b;
}

std::variant<std::vector<BatteryData>, std::string> get_batteries(const SysRoot& root) {
  PowerSupplyListing listing = read_system_batteries(root);
  if (listing.error) return *listing.error;
  std::vector<BatteryData> list;
  for (const auto& attributes : listing.batteries) {
    list.push_back(to_battery_data(derive_battery(attributes)));
  }
  return list;
}

}  // namespace qv
