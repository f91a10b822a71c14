// The graphics, storage and network parts of the shared demonstration tree
// fixtures/machine-full (a laptop: Intel card0 and AMD card1, NVMe system disk, USB stick,
// eMMC, a snap on loop0, Wi-Fi, Ethernet, loopback and a container bridge).
#include <gtest/gtest.h>

#include "hardware/gpu_amd.hpp"
#include "test_support.hpp"

namespace {
// Only the folder name; each test turns it into a path through qvtest::fixture.
const char* const kMachine = "machine-full";
}

TEST(MachineFull, GraphicsCardIsTheAmdOne) {
  qv::SysRoot root(qvtest::fixture(kMachine));
  // The fixture holds Intel card0 and AMD card1, so the AMD search must skip card0.
  EXPECT_EQ(qv::find_amd_card(root), "/sys/class/drm/card1");
  // The card's name comes only from this callback, which is why "dGPU" appears as the name in the
  // JSON below.
  auto got = qv::get_amd_gpu_informations(root, [] { return std::optional<std::string>("dGPU"); });
  ASSERT_TRUE(got.info);
  EXPECT_EQ(qv::to_json(*got.info).dump(),
            R"({"name":"dGPU","driver_version":null,"memory_total":"4 GB",)"
            R"("memory_used":"768 MB","memory_free":"3 GB","temperature":"52 °C",)"
            R"("utilization":"12%","clock_speed":"1400 MHz","wattage":"9.120 W",)"
            R"("fan_speed":"0 RPM","performance_state":"D0"})");
}

TEST(MachineFull, DisksPartitionsAndMounts) {
  auto reply = qvtest::call("get_disks", qv::Json::object(), qvtest::fixture(kMachine));
  ASSERT_TRUE(reply.ok) << reply.value;
  std::string seen;
  // One line per disk: its name, a colon, then each partition as name=mount point or "-"; a disk
  // with no partitions gives just "name:", as loop0 does.
  for (const auto& d : reply.value) {
    seen += d["name"].get<std::string>() + ":";
    for (const auto& p : d["partitions"]) {
      seen += " " + p["name"].get<std::string>() + "=" +
              (p["mount_point"].is_null() ? "-" : p["mount_point"].get<std::string>());
    }
    seen += "\n";
  }
  EXPECT_EQ(seen,
            "nvme0n1: nvme0n1p1=/boot/efi nvme0n1p2=/ nvme0n1p3=-\n"
            "sda: sda1=/media/usb\n"  // mounted through /dev/disk/by-uuid
            "mmcblk0: mmcblk0p1=-\n"
            "mmcblk0boot0:\nmmcblk0boot1:\nloop0:\n");
  // The read total is a sector count times 512 bytes: 14512350 sectors give 7430323200 bytes.
  EXPECT_EQ(reply.value[0]["total_read"], 14512350ull * 512);
}

TEST(MachineFull, WifiAndEthernetWithTotalsOverAll) {
  auto names = qvtest::call("get_interfaces", qv::Json::object(), qvtest::fixture(kMachine));
  // Only Ethernet and Wi-Fi are named, with loopback and the container bridge left out.
  EXPECT_EQ(names.value, qv::Json::parse(R"(["enp3s0","wlp2s0"])"));
  auto net = qvtest::call("get_network", qv::Json::object(), qvtest::fixture(kMachine));
  ASSERT_EQ(net.value.size(), 2u);
  for (const auto& n : net.value) {
    // Every row carries the same sum of four counters, so these totals cover all interfaces rather
    // than the row's own.
    EXPECT_EQ(n["total_download"], 48213u + 1873301552u + 734002u + 0u);
    EXPECT_EQ(n["total_upload"], 48213u + 204711034u + 91210u + 0u);
    // The speed is the text "0", unlike the numeric totals.
    EXPECT_EQ(n["download"], "0");
  }
}
