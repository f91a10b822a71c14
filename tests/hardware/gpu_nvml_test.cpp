// get_gpu_informations with the fake libnvidia-ml.so of tests/fake_nvml. The library is loaded
// per process, so each case runs quorvane-call as a child with its own environment.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <sstream>

#include "test_support.hpp"

extern char** environ;

namespace {

struct Run {
  int exit_code = -1;
  std::string out;
  std::string err;
};

std::string slurp(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs `quorvane-call get_gpu_informations` with `env` added to (or replacing in) ours.
Run call_gpu(const std::map<std::string, std::string>& env) {
  qvtest::ScratchDir dir;
  std::vector<std::string> vars;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string var = *e;
    if (!env.contains(var.substr(0, var.find('=')))) vars.push_back(var);
  }
  for (const auto& [k, v] : env) vars.push_back(k + "=" + v);
  std::vector<char*> envp;
  for (auto& v : vars) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::string out = (dir.path / "out").string(), err = (dir.path / "err").string();
  char tool[] = QV_CALL_TOOL;
  char cmd[] = "get_gpu_informations";
  char* argv[] = {tool, cmd, nullptr};

  pid_t pid = ::fork();
  if (pid == 0) {
    int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(o, 1);
    ::dup2(e, 2);
    ::execve(tool, argv, envp.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(out), slurp(err)};
}

const std::string kFake = QV_FAKE_NVML_DIR;
const char* const kLavapipe = "/usr/share/vulkan/icd.d/lvp_icd.x86_64.json";

// A card and machine without AMD cards unless the case says otherwise.
std::map<std::string, std::string> nvidia(std::map<std::string, std::string> extra = {}) {
  static const qvtest::ScratchDir empty_root;
  std::map<std::string, std::string> env{{"LD_LIBRARY_PATH", kFake},
                                         {"QUORVANE_SYSROOT", empty_root.path.string()},
                                         {"VK_ICD_FILENAMES", kLavapipe}};
  for (auto& [k, v] : extra) env[k] = v;
  return env;
}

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
  EXPECT_EQ(calls.rfind("nvmlInit_v2\nnvmlDeviceGetCount_v2\nnvmlShutdown\nnvmlInit_v2\n", 0), 0u)
      << calls;
  EXPECT_TRUE(calls.ends_with("nvmlDeviceGetPerformanceState\nnvmlShutdown\n")) << calls;
}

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
  for (const auto& c : cases) {
    auto run = call_gpu(nvidia(c.env));
    auto got = qv::Json::parse(run.out);
    ASSERT_TRUE(got.is_object()) << run.out;
    EXPECT_EQ(got[c.field], c.value) << c.env.begin()->second;
    EXPECT_EQ(got["name"], "NVIDIA GeForce RTX 4070");  // the rest still filled
    EXPECT_EQ(run.err, "");
  }
}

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
  EXPECT_EQ(qv::Json::parse(run.out)["performance_state"], "D0");
  EXPECT_EQ(run.err, "");
}

TEST(NvidiaGpu, VersionedLibraryNameAloneIsFound) {
  // Most drivers install only libnvidia-ml.so.1.
  qvtest::ScratchDir dir;
  std::filesystem::create_symlink(std::filesystem::path(kFake) / "libnvidia-ml.so.1",
                                  dir.path / "libnvidia-ml.so.1");
  auto run = call_gpu(nvidia({{"LD_LIBRARY_PATH", dir.path.string()}}));
  EXPECT_EQ(run.out, std::string(kFullRecord) + "\n");
}
