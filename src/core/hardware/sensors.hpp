#pragma once
// Temperature sensors of the hardware-monitoring chips under /sys/class/hwmon: the records, the
// reader shared by the CPU collector and get_sensors.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "system/json.hpp"
#include "system/sysroot.hpp"

namespace qv {

struct SensorData {
  std::optional<float> critical;  // degrees Celsius
  std::string name;
  float value = 0;  // degrees Celsius
};

struct HwMonData {
  std::string name;
  std::vector<SensorData> sensors;
  uint32_t index = 0;  // K of the directory name hwmonK
};

Json to_json(const SensorData& sensor);
Json to_json(const HwMonData& chip);

// The sensor number an entry name of a chip directory carries: the name without its leading and
// trailing non-digits ("temp3_input" gives 3); 0 when what is left is not a 16-bit number.
uint16_t sensor_number(std::string_view entry_name);

// The temperature sensors of one hwmon chip directory, given as a kernel path such as
// "/sys/class/hwmon/hwmon2" or "/sys/class/drm/card0/device/hwmon/hwmon4", in ascending sensor
// number. Faulty sensors and sensors whose input cannot be read or parsed are skipped; a
// directory that cannot be listed gives no sensors.
std::vector<SensorData> read_temperature_sensors(const SysRoot& root, std::string_view chip_dir);

// Every chip of /sys/class/hwmon, ordered by chip number. Entries that are not directories, whose
// number does not parse or whose `name` cannot be read are skipped; a class directory that
// cannot be listed gives an empty list. Never fails.
std::vector<HwMonData> get_hwmon_data(const SysRoot& root);

}  // namespace qv
