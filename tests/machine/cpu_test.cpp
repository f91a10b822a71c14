// get_cpu_informations end to end: the machine-full fixture, the lscpu fallback with a fake lscpu
// on PATH, and this machine's own processor against lscpu's view of it.
#include "machine/cpu.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

#include "system/program_output.hpp"
#include "system/text.hpp"
#include "test_support.hpp"

namespace {

// Puts an environment variable back when a test changed it.
struct EnvGuard {
  explicit EnvGuard(const char* name) : name(name) {
    if (const char* v = std::getenv(name)) saved = v;
  }
  ~EnvGuard() {
    if (saved) {
      ::setenv(name, saved->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  const char* name;
  std::optional<std::string> saved;
};

// Writes an executable script `lscpu` into dir: it counts its runs in dir/runs and prints `out`,
// but only in the C locale, where lscpu's labels are not translated (shell builtins only, since
// PATH holds nothing but dir).
void fake_lscpu(const std::filesystem::path& dir, const std::string& out) {
  auto script = dir / "lscpu";
  std::ofstream(script) << "#!/bin/sh\necho run >> '" << (dir / "runs").string() << "'\n"
                        << "[ \"$LC_ALL\" = C ] || exit 0\n"
                        << "printf '%s' '" << out << "'\n";
  ::chmod(script.c_str(), 0755);
}

// The value after "label:" on lscpu's line for it, trimmed.
std::string lscpu_value(const std::string& out, const std::string& label) {
  for (auto line : qv::split_lines(out)) {
    if (line.starts_with(label + ":")) return std::string(qv::trim(line.substr(label.size() + 1)));
  }
  return {};
}

// hours:minutes:seconds, hours at least two digits, minutes and seconds exactly two.
bool is_uptime_text(const std::string& t) {
  return t.size() >= 8 && t[t.size() - 3] == ':' && t[t.size() - 6] == ':' &&
         t.find_first_not_of("0123456789:") == std::string::npos;
}

}  // namespace

TEST(CpuInformations, MachineFullFixture) {
  auto reply =
      qvtest::call("get_cpu_informations", qv::Json::object(), qvtest::fixture("machine-full"));
  ASSERT_TRUE(reply.ok);
  // Four processors at 2900, 2700.125, 3100.5 and 800 MHz; a static /proc/stat gives usage 0;
  // coretemp (hwmon4) holds the first Package sensor, after acpitz, BAT0 and nvme.
  EXPECT_EQ(reply.value.dump(),
            R"({"name":"Intel(R) Core(TM) i7-7500U CPU @ 2.70GHz","socket":"1","cores":"2",)"
            R"("threads":"4","usage":0,"current_speed":"2.38","base_speed":"2700000",)"
            R"("max_speed":"3500000","virtualization":"Enabled","uptime":"111:06:40",)"
            R"("temperature":"51.0 °C"})");
}

TEST(CpuInformations, NullWithoutCpuinfoOrUptime) {
  qvtest::ScratchDir dir;
  std::filesystem::create_directories(dir.path / "proc");
  auto answer = [&] {
    return qvtest::call("get_cpu_informations", qv::Json::object(), dir.path).value;
  };
  EXPECT_EQ(answer(), nullptr);  // no /proc/cpuinfo
  std::ofstream(dir.path / "proc/cpuinfo") << "cpu cores\t: 2\nsiblings\t: 2\n";
  std::ofstream(dir.path / "proc/uptime") << "12.5 3.0\n";
  EXPECT_EQ(answer(), nullptr);  // no model name line
  std::ofstream(dir.path / "proc/cpuinfo") << "model name : X\ncpu cores : 2\nsiblings : 2\n";
  std::ofstream(dir.path / "proc/uptime") << "soon\n";
  EXPECT_EQ(answer(), nullptr);  // uptime does not parse
  std::ofstream(dir.path / "proc/uptime") << "12.5 3.0\n";
  EXPECT_EQ(answer()["uptime"], "00:00:12");
}

TEST(CpuInformations, LscpuStandsInForMissingCpufreqFiles) {
  EnvGuard path("PATH"), locale("LC_ALL");
  qvtest::ScratchDir bin;
  fake_lscpu(bin.path,
             "Architecture:            x86_64\n"
             "Model name:              Intel(R) Xeon(R) Processor\n"
             "CPU max MHz:             3600.0000\n"
             "CPU min MHz:             400.0000\n");
  ::setenv("PATH", bin.path.c_str(), 1);
  ::setenv("LC_ALL", "de_DE.UTF-8", 1);  // lscpu itself must still run untranslated
  // Each phase has a report of its own: one report runs lscpu once and keeps what it gave.
  auto describe = [] {
    qv::LscpuReport fresh;
    return qv::read_cpu_description(qv::SysRoot(qvtest::fixture("vm-without-cpufreq")), fresh);
  };
  auto info = describe();
  ASSERT_TRUE(info);
  EXPECT_EQ(info->base_speed, "400000");
  EXPECT_EQ(info->max_speed, "3600000");
  EXPECT_EQ(qv::read_text_file(bin.path / "runs"), "run\n");  // once for both files
  // The same virtual machine: no physical id lines, no parsable clock, svm between spaces.
  EXPECT_EQ(info->socket, "0");
  EXPECT_EQ(info->current_speed, std::nullopt);
  EXPECT_EQ(info->virtualization, "Enabled");
  EXPECT_EQ(info->uptime, "00:00:59");

  // An lscpu without the two lines, and no lscpu at all, leave both clocks absent.
  fake_lscpu(bin.path, "Architecture:            x86_64\n");
  info = describe();
  ASSERT_TRUE(info);
  EXPECT_EQ(info->base_speed, std::nullopt);
  EXPECT_EQ(info->max_speed, std::nullopt);
  std::filesystem::remove(bin.path / "lscpu");
  info = describe();
  ASSERT_TRUE(info);
  EXPECT_EQ(info->base_speed, std::nullopt);
  EXPECT_EQ(info->name, "Intel(R) Xeon(R) Processor");
}

// The command runs lscpu once per program, not once per call: the page asks every second.
TEST(CpuInformations, LscpuRunsOncePerProgram) {
  EnvGuard path("PATH");
  qvtest::ScratchDir bin;
  fake_lscpu(bin.path, "CPU max MHz:             3600.0000\nCPU min MHz:             400.0000\n");
  ::setenv("PATH", bin.path.c_str(), 1);
  qv::process_lscpu_report().forget();  // an earlier test of this process may have filled it
  for (int i = 0; i < 3; ++i) {
    auto reply = qvtest::call("get_cpu_informations", qv::Json::object(),
                              qvtest::fixture("vm-without-cpufreq"));
    ASSERT_TRUE(reply.ok);
    EXPECT_EQ(reply.value["base_speed"], "400000") << "call " << i;
    EXPECT_EQ(reply.value["max_speed"], "3600000") << "call " << i;
  }
  EXPECT_EQ(qv::read_text_file(bin.path / "runs"), "run\n");
}

// Commands run on several workers at once: callers that meet the first run wait for it and share
// its output rather than start lscpu again.
TEST(CpuInformations, ConcurrentCallersShareOneLscpuRun) {
  EnvGuard path("PATH");
  qvtest::ScratchDir bin;
  fake_lscpu(bin.path, "CPU max MHz: 3600.0000\n");
  ::setenv("PATH", bin.path.c_str(), 1);
  qv::LscpuReport report;
  std::vector<std::optional<std::string>> max_speeds(4);
  std::vector<std::thread> callers;
  for (auto& max_speed : max_speeds) {
    callers.emplace_back([&] {
      auto info =
          qv::read_cpu_description(qv::SysRoot(qvtest::fixture("vm-without-cpufreq")), report);
      if (info) max_speed = info->max_speed;
    });
  }
  for (auto& t : callers) t.join();
  for (const auto& max_speed : max_speeds) EXPECT_EQ(max_speed, "3600000");
  EXPECT_EQ(qv::read_text_file(bin.path / "runs"), "run\n");
}

// An lscpu that hangs after printing its clocks, with a child that also holds its output open: the
// call ends it and its child, and answers as when lscpu gives nothing.
TEST(CpuInformations, HungLscpuIsEndedAndGivesNoClocks) {
  EnvGuard path("PATH");
  qvtest::ScratchDir bin;
  auto script = bin.path / "lscpu";
  std::ofstream(script) << "#!/bin/sh\n"
                        << "printf 'CPU max MHz: 3600.0000\\nCPU min MHz: 400.0000\\n'\n"
                        << "/bin/sleep 600 &\n"
                        << "echo $! > '" << (bin.path / "child").string() << "'\n"
                        << "exec /bin/sleep 600\n";
  ::chmod(script.c_str(), 0755);
  ::setenv("PATH", bin.path.c_str(), 1);
  qv::LscpuReport report;
  auto info = qv::read_cpu_description(qv::SysRoot(qvtest::fixture("vm-without-cpufreq")), report);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->base_speed, std::nullopt);
  EXPECT_EQ(info->max_speed, std::nullopt);
  EXPECT_EQ(info->name, "Intel(R) Xeon(R) Processor");
  // The child (when the script got as far as naming it) was sent SIGKILL with the group: it is
  // soon gone, or a zombie waiting for its new parent. The signal lands asynchronously, so wait
  // for that state rather than look once.
  if (auto child = qv::read_text_file(bin.path / "child"); child && !qv::trim(*child).empty()) {
    auto stat_file = "/proc/" + std::string(qv::trim(*child)) + "/stat";
    auto ended = [&] {
      auto stat = qv::read_text_file(stat_file);
      return !stat || stat->find(") Z ") != std::string::npos;
    };
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!ended() && std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(ended()) << "the hung lscpu's child still runs";
  }
}

TEST(CpuInformations, ThisMachineAgreesWithLscpu) {
  auto out = qv::program_output("lscpu");
  ASSERT_TRUE(out) << "lscpu is part of util-linux, which the bootstrap installs";
  auto reply = qvtest::call("get_cpu_informations");
  ASSERT_TRUE(reply.ok);
  const auto& v = reply.value;
  ASSERT_TRUE(v.is_object()) << v;
  EXPECT_EQ(v["name"], lscpu_value(*out, "Model name"));
  auto cores = lscpu_value(*out, "Core(s) per socket");
  auto per_core = lscpu_value(*out, "Thread(s) per core");
  EXPECT_EQ(v["cores"], cores);
  EXPECT_EQ(v["threads"], std::to_string(std::stoi(cores) * std::stoi(per_core)));
  ASSERT_TRUE(v["usage"].is_number_integer());
  EXPECT_GE(v["usage"].get<int>(), 0);
  EXPECT_LE(v["usage"].get<int>(), 100);
  EXPECT_TRUE(is_uptime_text(v["uptime"].get<std::string>())) << v["uptime"];
}
