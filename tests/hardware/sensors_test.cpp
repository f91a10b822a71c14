// Hardware-monitoring chips under /sys/class/hwmon, from the hwmon-chips fixture: a coretemp chip
// reached through a link, k10temp, nvme with a gap in its numbering, a chip without
// temperatures, faulty and broken sensors, and entries that are not chips.
#include "hardware/sensors.hpp"

#include <gtest/gtest.h>

#include "test_support.hpp"

namespace {

struct Expected {
  std::string name;
  float value;
  std::optional<float> critical;
};

void expect_sensors(const qv::HwMonData& chip, const std::vector<Expected>& want) {
  ASSERT_EQ(chip.sensors.size(), want.size()) << chip.name;
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(chip.sensors[i].name, want[i].name) << chip.name;
    EXPECT_FLOAT_EQ(chip.sensors[i].value, want[i].value) << want[i].name;
    EXPECT_EQ(chip.sensors[i].critical, want[i].critical) << want[i].name;
  }
}

}  // namespace

TEST(HwmonData, ChipsInNumericOrderWithTheirTemperatureSensors) {
  auto chips = qv::get_hwmon_data(qv::SysRoot(qvtest::fixture("hwmon-chips")));
  // hwmon6 (no name), hwmonX, hwmon70000 (above 16 bits), the plain file hwmon7 and
  // thermal_zone0 are not chips.
  std::vector<std::pair<uint32_t, std::string>> got;
  for (const auto& c : chips) got.emplace_back(c.index, c.name);
  const std::vector<std::pair<uint32_t, std::string>> want = {
      {2, "coretemp"}, {3, "nvme"}, {4, "thinkpad"}, {5, "nct6798"}, {10, "k10temp"}};
  ASSERT_EQ(got, want);

  expect_sensors(chips[0], {{"Package id 0", 47, 100}, {"Core 0", 52, 100}, {"Core 1", 49, 100}});
  // temp2_label has leading spaces; temp2_crit holds letters; temp3 is missing; temp4 has no
  // label and a negative reading; temp5 has no input file.
  expect_sensors(chips[1], {{"Composite", 38.85f, 84.85f},
                            {"Sensor 1", 39.85f, std::nullopt},
                            {"temp4", -5.5f, std::nullopt}});
  expect_sensors(chips[2], {});
  // temp1 is faulty, temp2 reads "ERR"; temp3's fault file holds "2" and is ignored.
  expect_sensors(chips[3], {{"SYSTIN", 36, std::nullopt}, {"CPUTIN", 40, std::nullopt}});
  expect_sensors(chips[4], {{"Tctl", 45.5f, std::nullopt}});
}

TEST(HwmonData, MissingClassDirectoryGivesNoChips) {
  EXPECT_TRUE(qv::get_hwmon_data(qv::SysRoot(qvtest::fixture("laptop-batteries"))).empty());
  // A drm card's own hwmon directory is read the same way, given its kernel path.
  auto sensors = qv::read_temperature_sensors(qv::SysRoot(qvtest::fixture("hwmon-chips")),
                                              "/sys/devices/platform/coretemp.0/hwmon/hwmon2");
  EXPECT_EQ(sensors.size(), 3u);
}

TEST(HwmonData, SensorNumberFromEntryName) {
  const std::pair<const char*, uint16_t> cases[] = {
      {"temp3_input", 3},         {"temp12_crit_alarm", 12}, {"temp_input", 0},
      {"temp65535_input", 65535}, {"temp65536_input", 0},    {"temp1_2_input", 0}};
  for (auto [name, n] : cases) EXPECT_EQ(qv::sensor_number(name), n) << name;
}

TEST(HwmonData, SensorsCommandAnswersTheRecordsInOrder) {
  auto reply = qvtest::call("get_sensors", qv::Json::object(), qvtest::fixture("hwmon-chips"));
  ASSERT_TRUE(reply.ok);
  ASSERT_EQ(reply.value.size(), 5u);
  EXPECT_EQ(reply.value[1].dump(), R"({"index":3,"name":"nvme","sensors":[)"
                                   R"({"name":"Composite","value":38.85,"critical":84.85},)"
                                   R"({"name":"Sensor 1","value":39.85,"critical":null},)"
                                   R"({"name":"temp4","value":-5.5,"critical":null}]})");
  EXPECT_EQ(reply.value[2].dump(), R"({"index":4,"name":"thinkpad","sensors":[]})");
  auto none = qvtest::call("get_sensors", qv::Json::object(), qvtest::fixture("laptop-batteries"));
  EXPECT_TRUE(none.ok);
  EXPECT_EQ(none.value, qv::Json::array());
}
