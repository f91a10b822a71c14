// Overlapping settings writes: seven writers, one per section, through the real commands, while
// a reader parses the file continuously.
#include <gtest/gtest.h>

#include <atomic>
#include <iostream>
#include <map>
#include <thread>

#include "config_env.hpp"
#include "settings/config.hpp"
#include "system/text.hpp"

namespace fs = std::filesystem;
using qv::Json;

namespace {

const char* const kSections[][2] = {
    {"processes", "set_processes_configs"}, {"performance", "set_performance_configs"},
    {"sensors", "set_sensors_configs"},     {"disks", "set_disks_configs"},
    {"navbar", "set_navbar_configs"},       {"heatbar", "set_heatbar_configs"},
    {"language", "set_language_config"}};

std::string section_of(const std::string& key) {
  if (key == "language") return key;
  return key.substr(0, key.find('_'));
}

// Write number n of a writer puts n into every field of its section: the period is n, each
// text "#n", the list {"n"}.
Json round_values(int n) {
  Json all = qv::to_json(qv::ConfigData{});
  for (auto& [key, value] : all.items()) {
    value = value.is_number()  ? Json(n)
            : value.is_array() ? Json::array({std::to_string(n)})
                               : Json("#" + std::to_string(n));
  }
  return all;
}

// The round each section of a record holds; -1 when a section's fields disagree.
std::map<std::string, int> rounds(const qv::ConfigData& data) {
  std::map<std::string, int> seen;
  Json json = qv::to_json(data);
  for (auto& [key, value] : json.items()) {
    std::string marker =
        value.is_number() ? std::to_string(value.get<uint32_t>())
        : value.is_array()
            ? (value.empty() ? "" : value[0].get<std::string>())
            : value.get<std::string>().substr(value.get<std::string>().empty() ? 0 : 1);
    int n = static_cast<int>(qv::to_u64(marker).value_or(-1));
    auto [it, fresh] = seen.emplace(section_of(key), n);
    if (!fresh && it->second != n) it->second = -1;
  }
  return seen;
}

}  // namespace

TEST(ConfigConcurrency, SectionWritersNeverRevertEachOther) {
  constexpr int kRounds = 200;
  qvtest::ConfigHome home;
  ASSERT_FALSE(qv::create_config());
  for (auto [section, cmd] : kSections)
    ASSERT_TRUE(qvtest::call(cmd, {{"configs", round_values(0)}}).ok);

  std::atomic<int> writers_left{7};
  std::atomic<int> failed_writes{0};
  std::vector<std::thread> writers;
  for (auto [section, cmd] : kSections) {
    writers.emplace_back([&, cmd = std::string(cmd)] {
      for (int n = 1; n <= kRounds; ++n) {
        if (!qvtest::call(cmd, {{"configs", round_values(n)}}).ok) ++failed_writes;
      }
      --writers_left;
    });
  }

  // The reader goes straight to the file, without the commands' lock: what it sees is what a
  // rename installed.
  int reads = 0;
  std::vector<std::string> problems;
  std::map<std::string, int> last;
  while (writers_left > 0) {
    auto read = qv::read_all_configs();
    ++reads;
    if (!read.value) {
      problems.push_back("read failed: " + read.error);
      continue;
    }
    for (auto [section, n] : rounds(*read.value)) {
      if (n < 0) problems.push_back(section + ": fields from different writes");
      if (n < last[section])
        problems.push_back(section + " went back from round " + std::to_string(last[section]) +
                           " to " + std::to_string(n));
      last[section] = std::max(last[section], n);
    }
  }
  for (auto& t : writers) t.join();

  EXPECT_EQ(failed_writes, 0);
  EXPECT_GT(reads, 0);
  EXPECT_TRUE(problems.empty()) << problems.size() << " problems, first: " << problems.front();
  auto final_read = qv::read_all_configs();
  ASSERT_TRUE(final_read.value) << final_read.error;
  for (auto [section, n] : rounds(*final_read.value)) EXPECT_EQ(n, kRounds) << section;
  EXPECT_FALSE(fs::exists(home.tmp()));
  EXPECT_EQ(std::distance(fs::directory_iterator(home.dir()), fs::directory_iterator()), 1);
  std::cout << "[ figures  ] " << 7 * kRounds << " section writes, " << reads
            << " reads of the file while they ran\n";
}
