// The GPU formatters, the AMD path over fixture trees, and the real Vulkan loader with Mesa's
// software device. Fixtures: gpu-amd-navi (an NVIDIA card0 before an AMD card1 with every
// file), gpu-amd-partial (files missing and unparsable, two hwmon entries, no
// power1_average), gpu-nvidia-only.
#include "hardware/gpu.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "hardware/gpu_amd.hpp"
#include "hardware/gpu_nvml.hpp"
#include "test_support.hpp"

namespace {

const qv::VulkanNamer kNamed = [] { return std::optional<std::string>("Test Card"); };
const char* const kLavapipe = "/usr/share/vulkan/icd.d/lvp_icd.x86_64.json";

}  // namespace

TEST(GpuFormat, MemoryUnits) {
  const std::pair<uint64_t, const char*> cases[] = {
      {8589934592, "8 GB"},
      {536870912, "512 MB"},
      {1610612736, "2 GB"},
      {2684354560, "2 GB"},
      {8053063680, "8 GB"},
      {6979321856, "6 GB"},
      {0, "0 MB"},
      {1073741823, "1024 MB"},
      {1073741824, "1 GB"},
      {1048576, "1 MB"},
      {524288, "0 MB"},
      {524289, "1 MB"},
      {UINT64_MAX, "17179869184 GB"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(qv::add_memory_unit(bytes), text) << bytes;
}

TEST(GpuFormat, ClockUnitsAndPerformanceStates) {
  const std::pair<uint32_t, const char*> clocks[] = {
      {0, "0 MHz"},
      {800, "800 MHz"},
      {999, "999 MHz"},
      {1000, "1.00 GHz"},
      {1500, "1.50 GHz"},
      {1830, "1.83 GHz"},
      {1005, "1.00 GHz"},  // 1.005 is below in binary
      {UINT32_MAX, "4294967.29 GHz"}};
  for (const auto& [mhz, text] : clocks) EXPECT_EQ(qv::add_clock_speed_unit(mhz), text) << mhz;

  const std::pair<int, const char*> states[] = {
      {0, "Zero"}, {2, "Two"}, {9, "Nine"}, {15, "Fifteen"}, {32, "Unknown"}};
  for (const auto& [state, word] : states) EXPECT_EQ(qv::performance_state_word(state), word);
  for (int bad : {-1, 16, 31, 33}) EXPECT_FALSE(qv::performance_state_word(bad)) << bad;
}

TEST(GpuFormat, RecordKeysInOrderWithNulls) {
  qv::GpuInformations g;
  g.name = "X";
  g.fan_speed = "0 %";
  EXPECT_EQ(qv::to_json(g).dump(),
            R"({"name":"X","driver_version":null,"memory_total":null,"memory_used":null,)"
            R"("memory_free":null,"temperature":null,"utilization":null,"clock_speed":null,)"
            R"("wattage":null,"fan_speed":"0 %","performance_state":null})");
}

TEST(AmdGpu, FindsTheFirstAmdCard) {
  struct Case {
    const char* fixture;
    std::optional<std::string> card;
  };
  const Case cases[] = {{"gpu-amd-navi", "/sys/class/drm/card1"},
                        {"gpu-amd-partial", "/sys/class/drm/card0"},
                        {"gpu-nvidia-only", std::nullopt},
                        {"no-such-fixture", std::nullopt}};
  for (const auto& c : cases) {
    qv::SysRoot root(qvtest::fixture(c.fixture));
    EXPECT_EQ(qv::find_amd_card(root), c.card) << c.fixture;
    EXPECT_EQ(qv::has_amd_gpu(root), c.card.has_value()) << c.fixture;
  }
  qv::SysRoot navi(qvtest::fixture("gpu-amd-navi"));
  EXPECT_FALSE(qv::is_amd_gpu(navi, "/sys/class/drm/card0"));       // 0x10de
  EXPECT_FALSE(qv::is_amd_gpu(navi, "/sys/class/drm/card1-DP-1"));  // no vendor file
  auto gone = qv::get_amd_gpu_informations(qv::SysRoot(qvtest::fixture("gpu-nvidia-only")), kNamed);
  EXPECT_FALSE(gone.info);
  EXPECT_EQ(gone.failure, "No AMD GPU found");
}

TEST(AmdGpu, ReadsEveryFileOfTheCard) {
  auto got = qv::get_amd_gpu_informations(qv::SysRoot(qvtest::fixture("gpu-amd-navi")), kNamed);
  ASSERT_TRUE(got.info);
  EXPECT_EQ(qv::to_json(*got.info).dump(),
            R"({"name":"Test Card","driver_version":null,"memory_total":"8 GB",)"
            R"("memory_used":"1 GB","memory_free":"7 GB","temperature":"45 °C",)"
            R"("utilization":"37%","clock_speed":"1850 MHz","wattage":"15.250 W",)"
            R"("fan_speed":"1200 RPM","performance_state":"D0"})");
}

TEST(AmdGpu, MissingAndUnparsableFiles) {
  const qv::VulkanNamer no_loader = [] { return std::optional<std::string>(); };
  auto got =
      qv::get_amd_gpu_informations(qv::SysRoot(qvtest::fixture("gpu-amd-partial")), no_loader);
  ASSERT_TRUE(got.info);
  // Only mem_info_vram_used: total and free stay null. hwmon1 comes after hwmon0 and replaces
  // what it has: "garbage" reads as 0 °C, "n/a" is shown as it is, power1_input stands in for
  // the missing power1_average. freq1_input "x" is 0 MHz; gpu_busy_percent "abc" and the
  // missing power_state stay null; no Vulkan loader leaves the name null.
  EXPECT_EQ(qv::to_json(*got.info).dump(),
            R"({"name":null,"driver_version":null,"memory_total":null,)"
            R"("memory_used":"512 MB","memory_free":null,"temperature":"0 °C",)"
            R"("utilization":null,"clock_speed":"0 MHz","wattage":"8.000 W",)"
            R"("fan_speed":"n/a RPM","performance_state":null})");
}

TEST(Vulkan, MesaSoftwareDeviceNamesTheCard) {
  ASSERT_TRUE(std::filesystem::exists(kLavapipe)) << "mesa-vulkan-drivers is not installed";
  ::setenv("VK_ICD_FILENAMES", kLavapipe, 1);
  auto name = qv::vulkan_first_device_name();
  ASSERT_TRUE(name);
  EXPECT_EQ(name->rfind("llvmpipe", 0), 0u) << *name;
  auto got = qv::get_amd_gpu_informations(qv::SysRoot(qvtest::fixture("gpu-amd-navi")));
  ASSERT_TRUE(got.info);
  EXPECT_EQ(got.info->name, name);
  EXPECT_EQ(got.info->memory_total, "8 GB");  // the sysfs fields are still those of the card

  // No driver at all: the instance cannot be made and the name is null.
  ::setenv("VK_ICD_FILENAMES", "/nonexistent/icd.json", 1);
  EXPECT_EQ(qv::vulkan_first_device_name(), std::nullopt);
  ::unsetenv("VK_ICD_FILENAMES");
}
