// get_gpu_informations and get_gpu_processes with the fake libnvidia-ml.so of tests/fake_nvml. The
// library is loaded per process, so each case runs quorvane-call as a child with its own
// environment.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <sstream>

#include "test_support.hpp"

// The test process's own environment, which `call_gpu` copies into each child so that only the
// variables a case names differ.
extern char** environ;

namespace {

// `exit_code` stays -1 when the child did not exit normally, for example when a signal killed it;
// `out` and `err` hold what it wrote to stdout and stderr.
struct Run {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// Reads the whole file through its stream buffer; the output, error and call-log files are only
// read after the child has exited, so their contents are complete.
std::string slurp(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs `quorvane-call <command>` with `env` added to (or replacing in) ours.
Run call_gpu(const std::map<std::string, std::string>& env,
             std::string command = "get_gpu_informations") {
  // The scratch directory holds the child's out and err files and must outlive the `slurp` calls
  // in the return statement.
  qvtest::ScratchDir dir;
  std::vector<std::string> vars;
  // Keeps each inherited variable unless `env` names it; the name is the text before the first
  // '=', so "LD_LIBRARY_PATH=/x" is dropped when `env` sets LD_LIBRARY_PATH, and the child never
  // sees two values for one name.
  for (char** e = environ; *e != nullptr; ++e) {
    std::string var = *e;
    if (!env.contains(var.substr(0, var.find('=')))) vars.push_back(var);
  }
  for (const auto& [k, v] : env) vars.push_back(k + "=" + v);
  // `envp` points into the strings owned by `vars`, which is not changed after this point, so the
  // pointers stay valid until `execve`; the trailing nullptr ends the list as `execve` requires.
  std::vector<char*> envp;
  for (auto& v : vars) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::string out = (dir.path / "out").string(), err = (dir.path / "err").string();
  // `execve` takes `char*` arguments, so the tool path is copied into a writable array rather than
  // passed as a string literal.
  char tool[] = QV_CALL_TOOL;
  char* argv[] = {tool, command.data(), nullptr};

  // The child points its stdout and stderr at the scratch files and runs the tool; if `execve`
  // returns, `_exit(127)` ends the child without running the test framework's exit handlers, and
  // the parent sees exit code 127.
  pid_t pid = ::fork();
  if (pid == 0) {
    int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(o, 1);
    ::dup2(e, 2);
    ::execve(tool, argv, envp.data());
    ::_exit(127);
  }
  // Waits for the child to finish so that the out, err and log files are complete before they are
  // read.
  int status = 0;
  ::waitpid(pid, &status, 0);
  // Both files are read whatever the exit status, so a failing run still shows what it printed.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(out), slurp(err)};
}

// `nvidia()` puts this directory on LD_LIBRARY_PATH, so the child loads the fake NVML library from
// here.
const std::string kFake = QV_FAKE_NVML_DIR;
// The Mesa software Vulkan driver, whose first device name begins with "llvmpipe"; it gives the
// AMD path a card name.
const char* const kLavapipe = "/usr/share/vulkan/icd.d/lvp_icd.x86_64.json";

// A card and machine without AMD cards unless the case says otherwise.
std::map<std::string, std::string> nvidia(std::map<std::string, std::string> extra = {}) {
  // One empty sysroot is shared by every call, so the AMD path finds no card and an NVIDIA failure
  // prints null.
  static const qvtest::ScratchDir empty_root;
  std::map<std::string, std::string> env{{"LD_LIBRARY_PATH", kFake},
                                         {"QUORVANE_SYSROOT", empty_root.path.string()},
                                         {"VK_ICD_FILENAMES", kLavapipe}};
  // Entries in `extra` replace the defaults; for example, a case can point QUORVANE_SYSROOT at an
  // AMD fixture or LD_LIBRARY_PATH at an empty directory.
  for (auto& [k, v] : extra) env[k] = v;
  return env;
}

// The record the fake library yields with no FAKE_NVML settings. It is compared as text, so the
// key order and the single line both matter.
const char* const kFullRecord =
    R"({"name":"NVIDIA GeForce RTX 4070","driver_version":"550.54.14","memory_total":"12 GB",)"
    R"("memory_used":"1 GB","memory_free":"11 GB","temperature":"45 °C","utilization":"37 %",)"
    R"("clock_speed":"1.83 GHz","wattage":"45.7 W","fan_speed":"40 %","performance_state":"Two"})";

}  // namespace

TEST(NvidiaGpu, FullRecordAndEveryContextClosed) {
  qvtest::ScratchDir dir;
  auto log = (dir.path / "calls").string();
  auto run = call_gpu(nvidia({{"FAKE_NVML_LOG", log}}));
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, std::string(kFullRecord) + "\n");
  EXPECT_EQ(run.err, "");
  // The probe and the attempt each open and close their own context.
  auto calls = slurp(log);
  // `rfind(prefix, 0) == 0` checks that the log starts with the probe's init, count and shutdown,
  // followed by the second init.
  EXPECT_EQ(calls.rfind("nvmlInit_v2\nnvmlDeviceGetCount_v2\nnvmlShutdown\nnvmlInit_v2\n", 0), 0u)
      << calls;
  EXPECT_TRUE(calls.ends_with("nvmlDeviceGetPerformanceState\nnvmlShutdown\n")) << calls;
}

// Each case changes one field while the record as a whole still succeeds: a fan-speed failure with
// status 3 or 15 reads as "0 %", and performance state 32 maps to "Unknown".
TEST(NvidiaGpu, FieldsThatChangeTheRecord) {
  struct Case {
    std::map<std::string, std::string> env;
    const char* field;
    const char* value;
  };
  const Case cases[] = {
      {{{"FAKE_NVML_FAIL", "nvmlDeviceGetFanSpeed_v2=3"}}, "fan_speed", "0 %"},
      {{{"FAKE_NVML_FAIL", "nvmlDeviceGetFanSpeed_v2=15"}}, "fan_speed", "0 %"},
      {{{"FAKE_NVML_PSTATE", "32"}}, "performance_state", "Unknown"},
      {{{"FAKE_NVML_PSTATE", "0"}}, "performance_state", "Zero"},
      {{{"FAKE_NVML_PSTATE", "15"}}, "performance_state", "Fifteen"},
  };
  // Each case gets a fresh child, so the FAKE_NVML settings of one case never reach the next.
  for (const auto& c : cases) {
    auto run = call_gpu(nvidia(c.env));
    auto got = qv::Json::parse(run.out);
    ASSERT_TRUE(got.is_object()) << run.out;
    EXPECT_EQ(got[c.field], c.value) << c.env.begin()->second;
    EXPECT_EQ(got["name"], "NVIDIA GeForce RTX 4070");  // the rest still filled
    EXPECT_EQ(run.err, "");
  }
}

// Each status code is printed by its name, and a code with no name is printed with its number, for
// example 1234 becomes "UnexpectedStatus(1234)". stdout is null because the empty sysroot has no
// AMD card to fall back to.
TEST(NvidiaGpu, FailuresNameTheStatusOnOneLine) {
  struct Case {
    std::map<std::string, std::string> env;
    const char* failure;
  };
  const Case cases[] = {
      {{{"FAKE_NVML_FAIL", "nvmlDeviceGetTemperature=3"}}, "NotSupported"},
      {{{"FAKE_NVML_FAIL", "nvmlDeviceGetName=4"}}, "NoPermission"},
      {{{"FAKE_NVML_FAIL", "nvmlDeviceGetPowerUsage=15"}}, "GpuLost"},
      {{{"FAKE_NVML_FAIL", "nvmlSystemGetDriverVersion=999"}}, "Unknown"},
      {{{"FAKE_NVML_FAIL", "nvmlDeviceGetHandleByIndex_v2=28"}}, "GpuNotFound"},
      {{{"FAKE_NVML_FAIL", "nvmlDeviceGetPerformanceState=1234"}}, "UnexpectedStatus(1234)"},
      {{{"FAKE_NVML_PSTATE", "16"}}, "UnexpectedPerformanceState(16)"},
      {{{"FAKE_NVML_NAME", "bad \xff name"}}, "InvalidUtf8"},
      {{{"FAKE_NVML_NAME", std::string(120, 'x')}}, "InsufficientSize"},
  };
  for (const auto& c : cases) {
    auto run = call_gpu(nvidia(c.env));
    EXPECT_EQ(run.out, "null\n") << c.failure;  // no AMD card on this root
    EXPECT_EQ(run.err, std::string("Failed to get NVIDIA GPU information: ") + c.failure + "\n");
  }
}

// After the NVIDIA failure the AMD fixture is described instead: its name comes from the software
// Vulkan device, and `driver_version` stays null.
TEST(NvidiaGpu, FailingTemperatureFallsThroughToAmd) {
  auto run = call_gpu(nvidia({{"FAKE_NVML_FAIL", "nvmlDeviceGetTemperature=3"},
                              {"QUORVANE_SYSROOT", qvtest::fixture("gpu-amd-navi").string()}}));
  EXPECT_EQ(run.err, "Failed to get NVIDIA GPU information: NotSupported\n");
  auto got = qv::Json::parse(run.out);
  ASSERT_TRUE(got.is_object()) << run.out;
  EXPECT_EQ(got["name"].get<std::string>().rfind("llvmpipe", 0), 0u) << got["name"];
  EXPECT_EQ(got["memory_free"], "7 GB");
  EXPECT_TRUE(got["driver_version"].is_null());
}

// When there is no library, no device, or init or count fails, the tool exits with 0, prints null,
// and writes nothing to stderr.
TEST(NvidiaGpu, AbsentLibraryOrDeviceIsSilent) {
  qvtest::ScratchDir nowhere;
  struct Case {
    const char* what;
    std::map<std::string, std::string> env;
  };
  const Case cases[] = {
      {"no device", {{"FAKE_NVML_COUNT", "0"}}},
      {"no library", {{"LD_LIBRARY_PATH", nowhere.path.string()}}},
      {"count fails", {{"FAKE_NVML_FAIL", "nvmlDeviceGetCount_v2=9"}}},
      {"init fails", {{"FAKE_NVML_FAIL", "nvmlInit_v2=9"}}},
  };
  for (const auto& c : cases) {
    auto run = call_gpu(nvidia(c.env));
    EXPECT_EQ(run.exit_code, 0) << c.what;
    EXPECT_EQ(run.out, "null\n") << c.what;
    EXPECT_EQ(run.err, "") << c.what;
  }
  // With no NVIDIA device the AMD card is described, silently.
  auto run = call_gpu(nvidia(
      {{"FAKE_NVML_COUNT", "0"}, {"QUORVANE_SYSROOT", qvtest::fixture("gpu-amd-navi").string()}}));
  // "D0" is the AMD fixture's power state, which shows that the AMD record was the one printed.
  EXPECT_EQ(qv::Json::parse(run.out)["performance_state"], "D0");
  EXPECT_EQ(run.err, "");
}

// The directory contains only the ".so.1" link, so the full record appears only if the library is
// looked up by its versioned name.
TEST(NvidiaGpu, VersionedLibraryNameAloneIsFound) {
  // Most drivers install only libnvidia-ml.so.1.
  qvtest::ScratchDir dir;
  std::filesystem::create_symlink(std::filesystem::path(kFake) / "libnvidia-ml.so.1",
                                  dir.path / "libnvidia-ml.so.1");
  auto run = call_gpu(nvidia({{"LD_LIBRARY_PATH", dir.path.string()}}));
  EXPECT_EQ(run.out, std::string(kFullRecord) + "\n");
}

// Sample fields are pid:sm:enc:dec. For pid 2044, the engines are averaged over its two samples:
// sm (30+40)/2 = 35, enc 5, dec (2+4)/2 = 3. Busy is their sum, 43. Process 4000 gives dec 25 and
// busy 25.
TEST(NvidiaGpuProcesses, MemoryFromBothListsAndSharesFromTheSamples) {
  // 2044 draws and computes (its larger memory figure is kept), 3100 computes with its memory
  // figure not available, 4000 only has samples.
  auto run = call_gpu(nvidia({{"FAKE_NVML_COMPUTE", "2044:268435456,3100:-"},
                              {"FAKE_NVML_GRAPHICS", "2044:134217728"},
                              {"FAKE_NVML_SAMPLES", "2044:30:5:2,2044:40:5:4,4000:0:0:25"}}),
                      "get_gpu_processes");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, R"([{"pid":2044,"card":"NVIDIA GeForce RTX 4070","busy":43.0,)"
                     R"("engines":{"dec":3.0,"enc":5.0,"sm":35.0},"memory":268435456},)"
                     R"({"pid":3100,"card":"NVIDIA GeForce RTX 4070","busy":null,"engines":{},)"
                     R"("memory":null},)"
                     R"({"pid":4000,"card":"NVIDIA GeForce RTX 4070","busy":25.0,)"
                     R"("engines":{"dec":25.0,"enc":0.0,"sm":0.0},"memory":null}])"
                     "\n");
}

// Status 13 from both v3 list calls makes the code retry with the v2 calls, and the log confirms
// both of them ran.
TEST(NvidiaGpuProcesses, VersionTwoListsWhenVersionThreeIsMissing) {
  qvtest::ScratchDir dir;
  auto log = (dir.path / "calls").string();
  auto run = call_gpu(nvidia({{"FAKE_NVML_COMPUTE", "77:1048576"},
                              {"FAKE_NVML_LOG", log},
                              {"FAKE_NVML_FAIL",
                               "nvmlDeviceGetComputeRunningProcesses_v3=13,"
                               "nvmlDeviceGetGraphicsRunningProcesses_v3=13"}}),
                      "get_gpu_processes");
  auto got = qv::Json::parse(run.out);
  ASSERT_EQ(got.size(), 1u) << run.out;
  EXPECT_EQ(got[0]["pid"], 77);
  EXPECT_EQ(got[0]["memory"], 1048576);
  auto calls = slurp(log);
  EXPECT_NE(calls.find("nvmlDeviceGetComputeRunningProcesses_v2\n"), std::string::npos) << calls;
  EXPECT_NE(calls.find("nvmlDeviceGetGraphicsRunningProcesses_v2\n"), std::string::npos) << calls;
}

// Refused samples leave `busy` null and `engines` empty while `memory` is kept. Refused lists
// leave `memory` null while `busy` is kept. No library or no device gives an empty array.
TEST(NvidiaGpuProcesses, FailingCallsLeaveFiguresAbsentAndNoLibraryAnswersEmpty) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> env;
    const char* out;
  };
  qvtest::ScratchDir nowhere;
  const Case cases[] = {
      {"samples refused",
       {{"FAKE_NVML_COMPUTE", "5:1024"},
        {"FAKE_NVML_SAMPLES", "5:50:0:0"},
        {"FAKE_NVML_FAIL", "nvmlDeviceGetProcessUtilization=3"}},
       R"([{"pid":5,"card":"NVIDIA GeForce RTX 4070","busy":null,"engines":{},"memory":1024}])"},
      {"lists refused",
       {{"FAKE_NVML_COMPUTE", "5:1024"},
        {"FAKE_NVML_SAMPLES", "5:50:0:0"},
        {"FAKE_NVML_FAIL", "nvmlDeviceGetComputeRunningProcesses_v3=4"}},
       R"([{"pid":5,"card":"NVIDIA GeForce RTX 4070","busy":50.0,)"
       R"("engines":{"dec":0.0,"enc":0.0,"sm":50.0},"memory":null}])"},
      {"no library", {{"LD_LIBRARY_PATH", nowhere.path.string()}}, "[]"},
      {"no device", {{"FAKE_NVML_COUNT", "0"}, {"FAKE_NVML_COMPUTE", "5:1024"}}, "[]"},
  };
  for (const auto& c : cases) {
    auto run = call_gpu(nvidia(c.env), "get_gpu_processes");
    EXPECT_EQ(run.exit_code, 0) << c.what;
    EXPECT_EQ(run.out, std::string(c.out) + "\n") << c.what;
    EXPECT_EQ(run.err, "") << c.what;
  }
}
