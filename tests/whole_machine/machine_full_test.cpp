// The machine-full fixture through quorvane-call under QUORVANE_SYSROOT: the program's own
// command table, dispatcher and JSON output, as a demonstration would run them.
#include <gtest/gtest.h>

#include <cstdlib>

#include "system/json.hpp"
#include "system/program_output.hpp"
#include "test_support.hpp"

namespace {

qv::Json call_tool(const std::string& cmd) {
  ::setenv("QUORVANE_SYSROOT", qvtest::fixture("machine-full").c_str(), 1);
  auto out = qv::program_output(QV_CALL_TOOL, {cmd});
  ::unsetenv("QUORVANE_SYSROOT");
  if (!out) return "quorvane-call did not run";
  return qv::Json::parse(*out, nullptr, false);
}

}  // namespace

TEST(MachineFull, CpuSensorsAndBatteriesThroughQuorvaneCall) {
  auto cpu = call_tool("get_cpu_informations");
  ASSERT_TRUE(cpu.is_object()) << cpu;
  EXPECT_EQ(cpu["name"], "Intel(R) Core(TM) i7-7500U CPU @ 2.70GHz");
  EXPECT_EQ(cpu["temperature"], "51.0 °C");
  EXPECT_EQ(cpu["base_speed"], "2700000");

  auto chips = call_tool("get_sensors");
  ASSERT_TRUE(chips.is_array()) << chips;
  std::vector<std::string> names;
  for (const auto& c : chips) names.push_back(c["name"]);
  EXPECT_EQ(names, (std::vector<std::string>{"acpitz", "BAT0", "nvme", "thinkpad", "coretemp",
                                             "iwlwifi_1"}));
  // thinkpad: temp2 is faulty, temp4 missing.
  EXPECT_EQ(chips[3]["sensors"].dump(), R"([{"name":"temp1","value":48.0,"critical":null},)"
                                        R"({"name":"temp3","value":41.0,"critical":null},)"
                                        R"({"name":"temp5","value":36.0,"critical":null}])");

  auto batteries = call_tool("get_batteries");
  ASSERT_TRUE(batteries.is_array()) << batteries;
  ASSERT_EQ(batteries.size(), 2u);  // BAT0 and BAT1; the mouse battery is left out
  for (const auto& b : batteries) {
    EXPECT_EQ(b["state"], "Discharging");
    EXPECT_FALSE(b["time_to_empty"].is_null()) << b;
  }
}
