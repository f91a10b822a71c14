// Batteries: the rounding into display units, the figures derived from the power-supply
// attributes, and the laptop-batteries fixture (an energy-reporting battery discharging, a
// charge-reporting one charging, a mouse battery and the AC adapter).
#include "hardware/battery.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>

#include "test_support.hpp"

TEST(BatteryRounding, HalfAwayFromZeroAndSaturating) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::pair<float, uint32_t> cases[] = {
      {0.456f * 100, 46},
      {1.0f * 100, 100},
      {180000.0f / 3600, 50},
      {5399.0f / 3600, 1},
      {5400.0f / 3600, 2},
      {5430.0f / 60, 91},
      {5370.0f / 60, 90},
      {31.5f, 32},
      {0.873f * 100, 87},
      {-0.4f, 0},
      {-3.0f, 0},
      {nan, 0},
      {4294967040.0f, 4294967040u},
      {4294967296.0f, 4294967295u},
      {1e30f, 4294967295u},
  };
  for (auto [value, want] : cases) EXPECT_EQ(qv::round_u32(value), want) << value;
}

TEST(BatteryRounding, ReadingBecomesDisplayUnits) {
  qv::BatteryReading r;
  r.state = qv::BatteryState::Discharging;
  r.energy_j = 5400;
  r.state_of_charge = 0.456;
  r.state_of_health = 0.873;
  r.temperature_c = 31.5;
  r.time_to_empty_s = 5430;
  auto b = qv::to_battery_data(r);
  EXPECT_EQ(qv::to_json(b).dump(),
            R"({"model":null,"state":"Discharging","cycle_count":null,"energy":2,)"
            R"("time_to_full":null,"technology":"Unknown","time_to_empty":91,"temperature":32,)"
            R"("state_of_health":87,"percentage":46})");
}

TEST(BatteryDerive, WordsFromKernelTexts) {
  for (const char* s : {"Discharging", "discharging", "DISCHARGING", "disCharging\n"}) {
    EXPECT_EQ(qv::parse_battery_state(s), qv::BatteryState::Discharging) << s;
  }
  EXPECT_EQ(qv::parse_battery_state("Not charging"), qv::BatteryState::Unknown);
  EXPECT_EQ(qv::parse_battery_state("full"), qv::BatteryState::Full);
  const std::pair<const char*, const char*> techs[] = {{"Li-ion", "LithiumIon"},
                                                       {"Li-poly", "LithiumPolymer"},
                                                       {"LiFe", "LithiumIronPhosphate"},
                                                       {"LiFePO4", "LithiumIronPhosphate"},
                                                       {"NiMH", "NickelMetalHydride"},
                                                       {"NiCd", "NickelCadmium"},
                                                       {"NiZn", "NickelZinc"},
                                                       {"RAM", "RechargeableAlkalineManganese"},
                                                       {"Pb", "LeadAcid"},
                                                       {"Unknown", "Unknown"},
                                                       {"Graphene", "Unknown"},
                                                       {"", "Unknown"}};
  for (auto [kernel, word] : techs) EXPECT_EQ(qv::technology_word(kernel), word) << kernel;
}

TEST(BatteryDerive, EstimatesOnlyWithinTheirLimits) {
  // 50 Wh of 60 Wh at 10 W: one hour to full while charging, five to empty while discharging.
  qv::PowerSupplyAttributes a;
  a.energy_now = 50'000'000;
  a.energy_full = 60'000'000;
  a.power_now = 10'000'000;
  struct Case {
    const char* status;
    std::optional<int64_t> power;
    std::optional<double> to_full, to_empty;
  };
  const Case cases[] = {
      {"Charging", 10'000'000, 3600.0, std::nullopt},
      {"Discharging", 10'000'000, std::nullopt, 18000.0},
      {"Charging", 900'000, std::nullopt, std::nullopt},     // 11.1 h: beyond 10 hours
      {"Discharging", 200'000, std::nullopt, std::nullopt},  // 250 h: beyond 10 days
      {"Discharging", 0, std::nullopt, std::nullopt},        // no draw
      {"Discharging", std::nullopt, std::nullopt, std::nullopt},
      {"Full", 10'000'000, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    a.status = c.status;
    a.power_now = c.power;
    auto r = qv::derive_battery(a);
    EXPECT_EQ(r.time_to_full_s, c.to_full) << c.status << " " << c.power.value_or(-1);
    EXPECT_EQ(r.time_to_empty_s, c.to_empty) << c.status << " " << c.power.value_or(-1);
  }
  // Charging past the full figure gives no estimate.
  a.status = "Charging";
  a.power_now = 10'000'000;
  a.energy_now = 61'000'000;
  EXPECT_EQ(qv::derive_battery(a).time_to_full_s, std::nullopt);
  EXPECT_DOUBLE_EQ(qv::derive_battery(a).state_of_charge, 1.0);  // capped
}

TEST(BatteryDerive, FallbacksWhenFilesAreMissing) {
  qv::PowerSupplyAttributes a;  // nothing at all: zeros and absences, no division by zero
  auto r = qv::derive_battery(a);
  EXPECT_EQ(r.energy_j, 0);
  EXPECT_EQ(r.state_of_charge, 0);
  EXPECT_EQ(r.state_of_health, 0);
  EXPECT_FALSE(r.temperature_c || r.time_to_full_s || r.time_to_empty_s || r.model);
  // The _avg files stand in for the _now ones; a negative current is a draw all the same.
  a.status = "discharging";
  a.charge_avg = 2'000'000;    // 2 Ah
  a.voltage_avg = 10'000'000;  // 10 V
  a.current_now = -4'000'000;  // 4 A
  r = qv::derive_battery(a);
  EXPECT_DOUBLE_EQ(r.energy_j, 20 * 3600.0);
  ASSERT_TRUE(r.time_to_empty_s);
  EXPECT_DOUBLE_EQ(*r.time_to_empty_s, 1800.0);  // 20 Wh at 40 W
}

TEST(Batteries, LaptopFixtureListsOnlySystemBatteries) {
  auto reply =
      qvtest::call("get_batteries", qv::Json::object(), qvtest::fixture("laptop-batteries"));
  ASSERT_TRUE(reply.ok) << reply.value;
  // The mouse (scope Device), AC (Mains) and BAT2, a link to a battery that was removed, are
  // left out.
  ASSERT_EQ(reply.value.size(), 2u);
  qv::Json by_model;
  for (const auto& b : reply.value) by_model[b["model"].get<std::string>()] = b;
  // BAT0: energy_now 39.6 Wh of 50 (design 57), capacity 79, 9.9 W draw: four hours left.
  EXPECT_EQ(by_model["5B10W13975"].dump(),
            R"({"model":"5B10W13975","state":"Discharging","cycle_count":112,"energy":40,)"
            R"("time_to_full":null,"technology":"LithiumIon","time_to_empty":240,)"
            R"("temperature":null,"state_of_health":88,"percentage":79})");
  // BAT1: charge only: 2 of 4 Ah (design 5) at 11.1 V, 1.5 A in: 22.2 Wh to go at 16.65 W.
  EXPECT_EQ(by_model["DELL 7FHHV"].dump(),
            R"({"model":"DELL 7FHHV","state":"Charging","cycle_count":0,"energy":22,)"
            R"("time_to_full":80,"technology":"LithiumPolymer","time_to_empty":null,)"
            R"("temperature":32,"state_of_health":80,"percentage":50})");
}

TEST(Batteries, NoBatteryIsAnEmptyListAndAnUnlistableClassIsAnError) {
  auto desktop = qvtest::call("get_batteries", qv::Json::object(), qvtest::fixture("hwmon-chips"));
  EXPECT_TRUE(desktop.ok);
  EXPECT_EQ(desktop.value, qv::Json::array());

  qvtest::ScratchDir dir;
  std::filesystem::create_directories(dir.path / "sys/class");
  std::ofstream(dir.path / "sys/class/power_supply") << "not a directory\n";
  auto broken = qvtest::call("get_batteries", qv::Json::object(), dir.path);
  EXPECT_FALSE(broken.ok);
  EXPECT_EQ(broken.value, "Failed to list /sys/class/power_supply: Not a directory");
}
