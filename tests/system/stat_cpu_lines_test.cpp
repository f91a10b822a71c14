// /proc/stat's processor lines as the one record every reader takes its figures from: which line
// is the all-processor line and which are processors, so that the readers never disagree.
#include "system/stat_cpu_lines.hpp"

#include <gtest/gtest.h>

TEST(StatCpuLines, TheAllProcessorLineAndEachProcessor) {
  auto lines = qv::parse_stat_cpu_lines(
      "cpu  10 x 30 40\r\n"
      "cpu  99 99 99 99\n"  // a second all-processor line is not read
      " cpu0 1 2 3 4\n"     // leading blanks before a processor's name
      "cpu\t5 5 5 5\n"      // not "cpu " and not a processor
      "cpufreq 1 2 3 4\n"
      "cpu1\n"
      "intr 272353 0 0\n");
  ASSERT_TRUE(lines.all);
  EXPECT_EQ(lines.all->name, "cpu");
  const std::vector<std::optional<uint64_t>> all = {10, std::nullopt, 30, 40};
  EXPECT_EQ(lines.all->columns, all);
  ASSERT_EQ(lines.processors.size(), 2u);
  EXPECT_EQ(lines.processors[0].name, "cpu0");
  EXPECT_EQ(lines.processors[0].columns.size(), 4u);
  EXPECT_EQ(lines.processors[1].name, "cpu1");
  EXPECT_TRUE(lines.processors[1].columns.empty());
  EXPECT_FALSE(qv::parse_stat_cpu_lines("cpu0 1 2 3 4\n").all);
}
