// The get_gpu_processes collector over a copy of a fixture machine whose files change between
// calls: the busy figures over the interval between calls, the cards' names, the pause before
// a process without DRM descriptors is looked at again, and the command's answer.
#include "hardware/gpu_processes.hpp"

#include <gtest/gtest.h>

#include "test_support.hpp"

namespace fs = std::filesystem;

namespace {

using Clock = qv::GpuProcessCollector::Clock;

// A writable copy of a fixture machine.
struct Machine {
  qvtest::ScratchDir dir;
  explicit Machine(const std::string& fixture) { take_proc_of(fixture, true); }
  // Replaces the processes (or, with `whole`, everything) by the fixture's.
  void take_proc_of(const std::string& fixture, bool whole = false) {
    fs::path from = qvtest::fixture(fixture);
    if (whole) {
      fs::copy(from, dir.path, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
      return;
    }
    fs::remove_all(dir.path / "proc");
    fs::copy(from / "proc", dir.path / "proc",
             fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  }
  qv::SysRoot root() const { return qv::SysRoot(dir.path); }
};

qv::VulkanNamer named(const char* name) {
  return [name]() -> std::optional<std::string> { return name; };
}

TEST(GpuProcesses, BusyOverTheIntervalBetweenCallsAndCardNames) {
  Machine machine("drm-amdgpu-before");
  qv::GpuProcessCollector collector(named("AMD Radeon RX 6600"));
  auto t0 = Clock::now();
  auto first = collector.collect(machine.root(), t0);
  ASSERT_EQ(first.size(), 4u);
  EXPECT_FALSE(first[0].busy);  // no earlier reading yet
  machine.take_proc_of("drm-amdgpu-after");
  auto second = collector.collect(machine.root(), t0 + std::chrono::seconds(1));
  auto json = qv::to_json(second);
  EXPECT_EQ(json.dump(),
            R"([{"pid":1200,"card":"AMD Radeon RX 6600","busy":5.0,)"
            R"("engines":{"compute":0.0,"gfx":5.0},"memory":69206016},)"
            R"({"pid":1300,"card":"DRM simple-framebuffer.0","busy":null,"engines":{},)"
            R"("memory":null},)"
            R"({"pid":2044,"card":"AMD Radeon RX 6600","busy":37.5,)"
            R"("engines":{"compute":2.5,"dma":0.0,"gfx":35.0},"memory":272629760},)"
            R"({"pid":2100,"card":"AMD Radeon RX 6600","busy":20.0,)"
            R"("engines":{"compute":20.0,"gfx":0.0},"memory":1048576}])");
}

TEST(GpuProcesses, CardsGetGpuInformationsDoesNotDescribeAreNamedByDriverAndDevice) {
  Machine machine("drm-i915-before");
  qv::GpuProcessCollector collector(named("never asked for an Intel card"));
  auto got = collector.collect(machine.root());
  ASSERT_FALSE(got.empty());
  for (const auto& p : got) EXPECT_EQ(p.card, "i915 0000:00:02.0") << p.pid;
}

TEST(GpuProcesses, ProcessWithoutDrmDescriptorIsLookedAtAgainOnlyAfterAPause) {
  Machine machine("drm-amdgpu-before");
  qv::GpuProcessCollector collector(named("AMD Radeon RX 6600"));
  auto t0 = Clock::now();
  auto has_3000 = [](const std::vector<qv::GpuProcess>& list) {
    return std::any_of(list.begin(), list.end(), [](const auto& p) { return p.pid == 3000; });
  };
  EXPECT_FALSE(has_3000(collector.collect(machine.root(), t0)));
  // The shell opens the render node.
  fs::path fd = machine.dir.path / "proc/3000/fd/9";
  fs::create_symlink("/dev/dri/renderD128", fd);
  EXPECT_FALSE(has_3000(collector.collect(machine.root(), t0 + std::chrono::seconds(1))));
  EXPECT_FALSE(has_3000(collector.collect(machine.root(), t0 + std::chrono::seconds(4))));
  EXPECT_TRUE(has_3000(collector.collect(machine.root(), t0 + std::chrono::seconds(6))));
  // A process that holds one is read on every call: once it closes it, it is gone at once.
  fs::remove(fd);
  EXPECT_FALSE(has_3000(collector.collect(machine.root(), t0 + std::chrono::seconds(7))));
}

TEST(GpuProcesses, CallSoonAfterTheLastIsAnsweredFromIt) {
  Machine machine("drm-amdgpu-before");
  qv::GpuProcessCollector collector(named("AMD Radeon RX 6600"));
  auto t0 = Clock::now();
  auto first = collector.collect(machine.root(), t0);
  machine.take_proc_of("drm-amdgpu-after");
  // 100 ms later: the same reading; after the pause, busy over the whole interval.
  auto soon = collector.collect(machine.root(), t0 + std::chrono::milliseconds(100));
  EXPECT_EQ(qv::to_json(soon), qv::to_json(first));
  auto later = collector.collect(machine.root(), t0 + std::chrono::seconds(2));
  EXPECT_EQ(later.at(2).pid, 2044);
  EXPECT_EQ(later.at(2).busy, 18.75);  // 37.5 % of one second spread over two
}

TEST(GpuProcesses, CommandAnswersEmptyWithoutCards) {
  // Processes holding render nodes, but no DRM class in /sys (and no NVML in this process).
  Machine machine("drm-amdgpu-before");
  fs::remove_all(machine.dir.path / "sys");
  auto reply = qvtest::call("get_gpu_processes", qv::Json::object(), machine.dir.path);
  ASSERT_TRUE(reply.ok);
  EXPECT_EQ(reply.value, qv::Json::array());
  // With the cards back, the command answers their processes.
  reply = qvtest::call("get_gpu_processes", qv::Json::object(), qvtest::fixture("drm-xe-after"));
  ASSERT_TRUE(reply.ok);
  ASSERT_EQ(reply.value.size(), 3u);
  EXPECT_EQ(reply.value[0]["card"], "xe 0000:03:00.0");
  EXPECT_EQ(reply.value[0]["memory"], 136 * 1048576);
}

}  // namespace
