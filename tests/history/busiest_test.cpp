// Which processes an instant keeps: the highest by each figure, graphics card use included, so
// that the history can tell what was using the card at a given time.
#include "history/busiest.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using qv::history::ProcessFigures;

TEST(BusiestProcesses, EachFigureBringsItsHighest) {
  // Twelve processes busy on the processor, memory and disk alike, and three that stand out by
  // one figure only; the per-figure cut is 10.
  // Designated initializers would leave the texts to -Wmissing-field-initializers.
  auto process = [](uint32_t pid, auto set) {
    ProcessFigures p;
    p.pid = pid;
    set(p);
    return p;
  };
  std::vector<ProcessFigures> all;
  for (uint32_t pid = 1; pid <= 12; ++pid) {
    all.push_back(process(pid, [pid](ProcessFigures& p) {
      p.cpu = 50.0 + pid;
      p.memory = 1'000'000u + pid;
      p.read = 1000.0 + pid;
    }));
  }
  all.push_back(process(100, [](ProcessFigures& p) { p.gpu = 60.0; }));           // only the card
  all.push_back(process(101, [](ProcessFigures& p) { p.write = 1e9; }));          // only the disk
  all.push_back(process(102, [](ProcessFigures& p) { p.memory = 1ull << 40; }));  // only memory
  all.push_back(process(103, [](ProcessFigures&) {}));                            // never kept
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
