// Which processes an instant keeps: the highest by each figure, graphics card use included, so
// that the history can tell what was using the card at a given time.
#include "history/busiest.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using qv::history::ProcessFigures;

ProcessFigures figures(uint32_t pid, double cpu, uint64_t memory, double read, double write,
                       double gpu) {
  ProcessFigures p;
  p.pid = pid;
  p.cpu = cpu;
  p.memory = memory;
  p.read = read;
  p.write = write;
  p.gpu = gpu;
  return p;
}

TEST(BusiestProcesses, EachFigureBringsItsHighest) {
  // Twelve processes busy on the processor, memory and disk alike, and three that stand out by
  // one figure only; the per-figure cut is 10.
  std::vector<ProcessFigures> all;
  for (uint32_t pid = 1; pid <= 12; ++pid) {
    all.push_back(figures(pid, 50.0 + pid, 1'000'000u + pid, 1000.0 + pid, 0, 0));
  }
  all.push_back(figures(100, 0, 0, 0, 0, 60.0));        // only the graphics card
  all.push_back(figures(101, 0, 0, 0, 1e9, 0));         // only the disk
  all.push_back(figures(102, 0, 1ull << 40, 0, 0, 0));  // only memory
  all.push_back(figures(103, 0, 0, 0, 0, 0));           // nothing: never kept
  auto kept = qv::history::busiest_processes(all, 10);
  auto has = [&](uint32_t pid) {
    return std::any_of(kept.begin(), kept.end(), [pid](const auto& p) { return p.pid == pid; });
  };
  EXPECT_TRUE(has(100));
  EXPECT_TRUE(has(101));
  EXPECT_TRUE(has(102));
  EXPECT_FALSE(has(103));
  // Processes 1 and 2 are eleventh and twelfth by every figure but the card's, where they have
  // nothing: left out.
  EXPECT_FALSE(has(1));
  EXPECT_FALSE(has(2));
  EXPECT_EQ(kept.front().pid, 12u);  // ranked by processor share
}

}  // namespace
