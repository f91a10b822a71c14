/*
 * Reads the temperature sensors of the hwmon chips through a SysRoot and turns them into JSON
 * records. get_hwmon_data lists /sys/class/hwmon and keeps each hwmonK directory whose `name` can
 * be read. It hands each such directory to read_temperature_sensors, which takes the highest tempN
 * number among the entries and then probes temp1 to tempN for _input, _fault, _crit and _label.
 * Readings arrive as millidegrees and become float degrees. The to_json overloads write them
 * through float_json, so the JSON shows the float's shortest text.
 */
#include "hardware/sensors.hpp"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <system_error>

#include "system/text.hpp"

namespace qv {

namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// A single-precision reading written the way a person reads it: the shortest decimal text that
// gives back the same float (47.3, not the 47.29999923706055 of its widened double).
Json float_json(float value) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  // If to_chars fails, the widened double is written, so the record is still produced.
  if (ec != std::errc()) return Json(static_cast<double>(value));
  // Parsing the shortest text as a double gives the double nearest that decimal (47.3), not the
  // float's exact binary value widened. If the parse fails, the widened value is used.
  auto parsed = to_double(std::string_view(buf, static_cast<size_t>(end - buf)));
  return Json(parsed.value_or(static_cast<double>(value)));
}

// Millidegrees Celsius, a signed 32-bit decimal, to degrees.
std::optional<float> read_millidegrees(const SysRoot& root, const std::string& file) {
  auto text = root.read(file);
  if (!text) return std::nullopt;
  // Trimming first means surrounding whitespace, such as the newline that ends the file's text,
  // does not make the integer parse refuse it.
  auto milli = to_i32(trim(*text));
  if (!milli) return std::nullopt;
  // The division is done in double and only then narrowed: 47300 gives 47.3.
  return static_cast<float>(static_cast<double>(*milli) / 1000.0);
}

}  // namespace

Json to_json(const SensorData& sensor) {
  Json j = Json::object();
  j["name"] = sensor.name;
  j["value"] = float_json(sensor.value);
  // A sensor without a readable critical limit gets a JSON null, not 0.
  j["critical"] = sensor.critical ? float_json(*sensor.critical) : Json(nullptr);
  return j;
}

Json to_json(const HwMonData& chip) {
  Json j = Json::object();
  j["index"] = chip.index;
  j["name"] = chip.name;
  j["sensors"] = Json::array();
  for (const auto& s : chip.sensors) j["sensors"].push_back(to_json(s));
  return j;
}

uint16_t sensor_number(std::string_view entry_name) {
  while (!entry_name.empty() && !is_digit(entry_name.front())) entry_name.remove_prefix(1);
  while (!entry_name.empty() && !is_digit(entry_name.back())) entry_name.remove_suffix(1);
  // The limit UINT16_MAX makes a larger number give nothing, and so 0.
  auto n = parse_u64(entry_name, UINT16_MAX).value;
  return n ? static_cast<uint16_t>(*n) : 0;
}

std::vector<SensorData> read_temperature_sensors(const SysRoot& root, std::string_view chip_dir) {
  std::vector<SensorData> sensors;
  auto entries = root.list(chip_dir);
  if (!entries) return sensors;
  uint16_t highest = 0;
  for (const auto& e : *entries) {
    // The size test drops a bare "temp". Entries with no number give 0 and cannot raise `highest`.
    if (e.size() > 3 && e.starts_with("temp")) highest = std::max(highest, sensor_number(e));
  }
  const std::string base = std::string(chip_dir) + "/temp";
  // Every number up to the highest is tried, so gaps (temp1, temp3) cost only a failed existence
  // test. The 32-bit counter cannot wrap when `highest` is 65535.
  for (uint32_t n = 1; n <= highest; ++n) {
    const std::string prefix = base + std::to_string(n);
    std::error_code ec;
    // An error while testing existence counts as absent.
    if (!std::filesystem::exists(root.path(prefix + "_input"), ec) || ec) continue;
    // Only a fault file reading "1" skips the sensor. A missing or unreadable fault file keeps it.
    if (auto fault = root.read(prefix + "_fault"); fault && trim(*fault) == "1") continue;
    auto value = read_millidegrees(root, prefix + "_input");
    if (!value) continue;
    SensorData s;
    s.value = *value;
    s.critical = read_millidegrees(root, prefix + "_crit");
    auto label = root.read(prefix + "_label");
    // Without a label, the name is the entry's own stem, such as "temp3".
    s.name = label ? std::string(trim(*label)) : "temp" + std::to_string(n);
    sensors.push_back(std::move(s));
  }
  return sensors;
}

std::vector<HwMonData> get_hwmon_data(const SysRoot& root) {
  std::vector<HwMonData> chips;
  const std::string class_dir = "/sys/class/hwmon";
  auto entries = root.list(class_dir);
  if (!entries) return chips;
  for (const auto& e : *entries) {
    // The size test drops a bare "hwmon". A suffix such as "hwmon2x" fails the number parse below.
    if (e.size() <= 5 || !e.starts_with("hwmon")) continue;
    auto number = parse_u64(std::string_view(e).substr(5), UINT16_MAX).value;
    if (!number) continue;
    const std::string dir = class_dir + "/" + e;
    std::error_code ec;
    // If the directory test errors, it answers false, and the entry is skipped.
    if (!std::filesystem::is_directory(root.path(dir), ec)) continue;
    auto name = root.read(dir + "/name");
    if (!name) continue;
    HwMonData chip;
    chip.index = static_cast<uint32_t>(*number);
    chip.name = std::string(trim(*name));
    chip.sensors = read_temperature_sensors(root, dir);
    chips.push_back(std::move(chip));
  }
  // The listing's order is not relied on. A stable sort keeps entries with equal numbers
  // ("hwmon2", "hwmon02") in listing order.
  std::stable_sort(chips.begin(), chips.end(),
                   [](const HwMonData& a, const HwMonData& b) { return a.index < b.index; });
  return chips;
}

}  // namespace qv
