// get_mem_info: /proc/meminfo lines picked by key (colon included), kB times 1000.
#include "machine/memory.hpp"

#include <gtest/gtest.h>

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
       R"({"total":16318404000,"free":1000000,"available":2000000,"cached":3000000,)"
       R"("active":4000000,"swap_total":5000000,"swap_cache":0})"},
      {"MemTotal: 10 kB\r\nMemFree: 20 kB\r\n",
       R"({"total":10000,"free":20000,"available":null,"cached":null,"active":null,)"
       R"("swap_total":null,"swap_cache":null})"},
      // Active(anon): is not Active:, and SwapCached: is not Cached:
      {"Active(anon): 123 kB\nSwapCached: 7 kB\n",
       R"({"total":null,"free":null,"available":null,"cached":null,"active":null,)"
       R"("swap_total":null,"swap_cache":7000})"},
      // no number, letters, then a later parsable line
      {"MemFree:\nMemTotal: abc kB\nActive: 456 kB\nActive: x kB\n",
       R"({"total":null,"free":null,"available":null,"cached":null,"active":456000,)"
       R"("swap_total":null,"swap_cache":null})"},
      {"MemFree: 5 kB\nMemFree: 6 kB\n",
       R"({"total":null,"free":6000,"available":null,"cached":null,"active":null,)"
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
  EXPECT_EQ(live.value["total"].get<int64_t>() % 1000, 0);
}

}  // namespace
