// The pure steps of the CPU collector: /proc/cpuinfo lines, uptime, lscpu values, the usage mean
// and the temperature pick.
#include "machine/cpu_parse.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using qv::HwMonData;

// Sockets are counted as distinct physical id strings, so "0" and "00" make two packages, and a
// text with no physical id lines gives "0".
TEST(CpuInfoParse, SocketsAreDistinctPhysicalIds) {
  struct Case {
    std::vector<std::string> ids;
    std::string sockets;
  };
  const Case cases[] = {{{"0", "1"}, "2"},
                        {std::vector<std::string>(8, "0"), "1"},
                        {{}, "0"},
                        {{"1", "0", "1", "0"}, "2"},
                        {{"0", "00"}, "2"}};
  for (const auto& c : cases) {
    // Every case shares this header, so only the physical id lines differ between cases.
    std::string text = "model name\t: X\ncpu cores\t: 4\nsiblings\t: 8\n";
    for (const auto& id : c.ids) text += "physical id\t: " + id + "\n";
    EXPECT_EQ(std::to_string(qv::parse_cpuinfo(text).packages.size()), c.sockets) << text;
  }
}

TEST(CpuInfoParse, CurrentSpeedIsTheMeanClockInGhz) {
  struct Case {
    const char* lines;
    std::optional<std::string> ghz;
  };
  // The megahertz values are averaged, then shown in GHz with two decimals: 2000 and 3000 give
  // 2500 MHz, which shows as "2.50". In the third case 1000 and 3000 give "2.00". Lines with an
  // empty or non-numeric value are skipped, while a NaN value or no values at all give nullopt.
  const Case cases[] = {
      {"cpu MHz\t\t: 2000.0\ncpu MHz\t\t: 3000.0\n", "2.50"},
      {"cpu MHz\t\t: 2599.998\n", "2.60"},
      // Every line containing the words counts, and only the piece up to a second colon.
      {"cpu MHz dynamic: 1000:junk\ncpu MHz : 3000\n", "2.00"},
      {"cpu MHz\t\t: \ncpu MHz : fast\ncpu MHz : 1500\n", "1.50"},
      {"cpu MHz : nan\n", std::nullopt},
      {"cpu MHz\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(qv::mean_clock_ghz(qv::parse_cpuinfo(c.lines).clocks_mhz), c.ghz) << c.lines;
  }
}

TEST(CpuInfoParse, VirtualizationNeedsVmxOrSvmBetweenSpaces) {
  struct Case {
    const char* line;
    const char* word;
  };
  // "vmx" or "svm" counts only with a space on each side. A tab before it does not count, and a
  // text with no flags line gives an empty string.
  const Case cases[] = {
      {"flags\t\t: fpu vme vmx est", "Enabled"},
      {"flags\t\t: fpu svm lahf_lm", "Enabled"},
      {"flags\t\t: fpu vme vmx", "Disabled"},  // last flag, no space after it
      {"flags\t\t: fpu vmxe svmx", "Disabled"},
      {"flags\t\t:\tvmx svm", "Disabled"},
      {"model name : X", ""},  // no flags line at all
  };
  for (const auto& c : cases) EXPECT_EQ(qv::parse_cpuinfo(c.line).virtualization, c.word) << c.line;
}

TEST(CpuInfoParse, LaterLinesReplaceEarlierOnesAndColonlessLinesAreIgnored) {
  // The "\r" on the first line does not matter, since the later model name line replaces it. The
  // colonless "siblings" line at the end leaves threads at "8".
  auto info = qv::parse_cpuinfo(
      "model name\t: First\r\nmodel name\t: Second: rev B\ncpu cores\t: 4\nsiblings\t: 8\n"
      "siblings\n");
  EXPECT_EQ(info.name, "Second");  // the piece between the first and second colon
  EXPECT_EQ(info.cores, "4");
  EXPECT_EQ(info.threads, "8");
  // With no model name line, or one without a colon, name stays empty.
  EXPECT_FALSE(qv::parse_cpuinfo("cpu cores : 2\nsiblings : 2\n").name);
  EXPECT_FALSE(qv::parse_cpuinfo("model name\ncpu cores : 2\n").name);
}

TEST(Uptime, HoursMinutesSecondsAtLeastTwoDigits) {
  struct Case {
    const char* text;
    std::optional<std::string> shown;
  };
  // Hours are not wrapped at 24: 400000 s is 111 h 6 min 40 s. Fractions are cut, so 3725.9 shows
  // as 01:02:05. A negative value shows as zero, while a comma decimal and "inf" are rejected.
  const Case cases[] = {
      {"59.99 120.00\n", "00:00:59"},
      {"3600 1.0\n", "01:00:00"},
      {"3725.9 0\n", "01:02:05"},
      {"400000 0\n", "111:06:40"},
      {"0.00 0.00\n", "00:00:00"},
      {"-5 0\n", "00:00:00"},
      {"", std::nullopt},
      {"abc 1\n", std::nullopt},
      {"inf 1\n", std::nullopt},
      {"12,5 1\n", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(qv::format_uptime(c.text), c.shown) << c.text;
}

TEST(Lscpu, MegahertzBecomeWholeKilohertz) {
  const char* out =
      "Architecture:            x86_64\n"
      "CPU max MHz:             3600.0000\n"
      "CPU min MHz:             400.0000\n"
      "CPU max MHz:             1.0\n";
  // The first matching line wins, so the later "CPU max MHz: 1.0" is ignored.
  EXPECT_EQ(qv::lscpu_khz(out, "CPU max MHz:"), "3600000");
  EXPECT_EQ(qv::lscpu_khz(out, "CPU min MHz:"), "400000");
  // 2494.1235 MHz is 2494123.5 kHz, which rounds up to 2494124.
  EXPECT_EQ(qv::lscpu_khz("CPU max MHz: 2494.1235\n", "CPU max MHz:"), "2494124");
  EXPECT_EQ(qv::lscpu_khz("CPU max MHz: -\n", "CPU max MHz:"), std::nullopt);
  EXPECT_EQ(qv::lscpu_khz("CPU max MHz: -1\n", "CPU max MHz:"), std::nullopt);
  // The label must start the line; a leading space means no match.
  EXPECT_EQ(qv::lscpu_khz(" CPU max MHz: 3600\n", "CPU max MHz:"), std::nullopt);
  EXPECT_EQ(qv::lscpu_khz(out, "CPU MHz:"), std::nullopt);
}

TEST(Usage, MeanOfProcessorsCutTowardZero) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The mean is cut toward zero: 99.9 and 100 average 99.95, which gives 99. A NaN input gives 0,
  // and an empty list gives nullopt.
  EXPECT_EQ(qv::mean_usage({10.0f, 20.0f}), 15);
  EXPECT_EQ(qv::mean_usage({99.9f, 100.0f}), 99);
  EXPECT_EQ(qv::mean_usage({0.4f}), 0);
  EXPECT_EQ(qv::mean_usage({nan, 50.0f}), 0);
  EXPECT_EQ(qv::mean_usage({}), std::nullopt);
}

TEST(CpuTemperature, FirstSensorNamedCoreOrPackage) {
  // Builds a chip whose sensors have an empty first field, a label and a reading.
  auto chip = [](const char* name, std::vector<std::pair<const char*, float>> sensors) {
    HwMonData c;
    c.name = name;
    for (auto& [n, v] : sensors) c.sensors.push_back({std::nullopt, n, v});
    return c;
  };
  struct Case {
    const char* what;
    std::vector<HwMonData> chips;
    std::optional<std::string> shown;
  };
  // Chips and sensors are scanned in order, and the first label containing "core" or "Package"
  // wins, with case mattering. Readings show one decimal, so 61.25 gives "61.2", and in "chips in
  // order" 49 wins over the later 60.
  const Case cases[] = {
      {"package", {chip("coretemp", {{"Package id 0", 47}, {"Core 0", 52}})}, "47.0 °C"},
      {"case-sensitive core", {chip("k10temp", {{"Core 0", 40}, {"Tctl", 45.5f}})}, std::nullopt},
      {"lower-case core", {chip("x", {{"temp1", 30}, {"cpu core 2", 61.25f}})}, "61.2 °C"},
      {"chips in order",
       {chip("nvme", {{"Composite", 38.85f}}), chip("k10temp", {{"Tctl", 45}}),
        chip("coretemp", {{"Core 1", 52}, {"Package id 0", 49}}),
        chip("late", {{"Package id 1", 60}})},
       "49.0 °C"},  // "Core 1" does not contain "core"
      {"below zero", {chip("x", {{"Package", -5.5f}})}, "-5.5 °C"},
      {"no chips", {}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(qv::pick_cpu_temperature(c.chips), c.shown) << c.what;
}
