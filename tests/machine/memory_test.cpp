// get_mem_info: /proc/meminfo lines picked by key (colon included), kB times 1024 (the kernel's kB
// is a kibibyte).
#include "machine/memory.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "processes/shared_sampler.hpp"
#include "system/program_output.hpp"
#include "system/text.hpp"
#include "test_support.hpp"

namespace {

TEST(Memory, ParsesMeminfoByKey) {
  struct Case {
    const char* meminfo;
    const char* json;
  };
  const Case cases[] = {
      {"MemTotal:       16318404 kB\nMemFree:         1000 kB\nMemAvailable:    2000 kB\n"
       "Buffers:          99 kB\nCached:          3000 kB\nSwapCached:         0 kB\n"
       "Active:           4000 kB\nActive(anon):     123 kB\nSwapTotal:       5000 kB\n",
       R"({"total":16710045696,"free":1024000,"available":2048000,"cached":3072000,)"
       R"("active":4096000,"swap_total":5120000,"swap_cache":0})"},
      {"MemTotal: 10 kB\r\nMemFree: 20 kB\r\n",
       R"({"total":10240,"free":20480,"available":null,"cached":null,"active":null,)"
       R"("swap_total":null,"swap_cache":null})"},
      // Active(anon): is not Active:, and SwapCached: is not Cached:
      {"Active(anon): 123 kB\nSwapCached: 7 kB\n",
       R"({"total":null,"free":null,"available":null,"cached":null,"active":null,)"
       R"("swap_total":null,"swap_cache":7168})"},
      // no number, letters, then a later parsable line
      {"MemFree:\nMemTotal: abc kB\nActive: 456 kB\nActive: x kB\n",
       R"({"total":null,"free":null,"available":null,"cached":null,"active":466944,)"
       R"("swap_total":null,"swap_cache":null})"},
      // the largest count whose byte count fits, and one more
      {"MemTotal: 9007199254740991 kB\nMemFree: 9007199254740992 kB\n",
       R"({"total":9223372036854774784,"free":null,"available":null,"cached":null,"active":null,)"
       R"("swap_total":null,"swap_cache":null})"},
      {"MemFree: 5 kB\nMemFree: 6 kB\n",
       R"({"total":null,"free":6144,"available":null,"cached":null,"active":null,)"
       R"("swap_total":null,"swap_cache":null})"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(qv::to_json(qv::parse_meminfo(c.meminfo)).dump(), c.json) << c.meminfo;
  }
}

TEST(Memory, CommandAnswersNullsWhenUnreadable) {
  // The fixture tree has no /proc/meminfo.
  auto reply =
      qvtest::call("get_mem_info", qv::Json::object(), qvtest::fixture("proc-awkward-names"));
  ASSERT_TRUE(reply.ok);
  EXPECT_EQ(reply.value.dump(),
            R"({"total":null,"free":null,"available":null,"cached":null,"active":null,)"
            R"("swap_total":null,"swap_cache":null})");
  auto live = qvtest::call("get_mem_info");
  ASSERT_TRUE(live.ok);
  EXPECT_GT(live.value["total"].get<int64_t>(), 0);
  // free(1) shows the same total in bytes.
  auto free_out = qv::program_output("free", {"-b"});
  ASSERT_TRUE(free_out) << "free is part of procps, which the bootstrap installs";
  auto lines = qv::split_lines(*free_out);
  ASSERT_GE(lines.size(), 2u) << *free_out;
  auto words = qv::split_words(lines[1]);  // "Mem:  total  used ..."
  ASSERT_GE(words.size(), 2u) << *free_out;
  EXPECT_EQ(std::to_string(live.value["total"].get<int64_t>()), words[1]) << *free_out;
}

TEST(Memory, ARecentSharedReadingServesTheCommand) {
  // A reading of the machine just taken (as the processor figures take one) holds meminfo: the
  // command answers from it, not from the file changed since.
  qvtest::ScratchDir dir;
  const auto meminfo = dir.path / "proc/meminfo";
  std::filesystem::create_directories(meminfo.parent_path());
  std::ofstream(meminfo) << "MemTotal: 1000 kB\nMemFree: 400 kB\n";
  qv::shared_sampler(qv::SysRoot(dir.path)).latest(1.0, false);
  std::ofstream(meminfo, std::ios::trunc) << "MemTotal: 1000 kB\nMemFree: 300 kB\n";
  auto reply = qvtest::call("get_mem_info", qv::Json::object(), dir.path);
  ASSERT_TRUE(reply.ok);
  EXPECT_EQ(reply.value["total"], 1000 * 1024);
  EXPECT_EQ(reply.value["free"], 400 * 1024);
}

}  // namespace
