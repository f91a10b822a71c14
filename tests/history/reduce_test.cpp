// Reduction of a stored series to the points a graph draws: spikes keep their height, gaps stay
// gaps, late samples leave none.
#include "history/reduce.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using qv::history::reduce;
using qv::history::ReducedPoint;
using qv::history::SeriesRow;

// Instants every `period` ms from `start`, value from `value(i)`; `skip(i)` leaves one out.
template <typename Value, typename Skip>
std::vector<SeriesRow> instants(int64_t start, int count, int64_t period, Value value, Skip skip) {
  std::vector<SeriesRow> rows;
  for (int i = 0; i < count; ++i) {
    if (skip(i)) continue;
    double v = value(i);
    rows.push_back({start + i * period, period, v, v, v});
  }
  return rows;
}

size_t gaps_in(const std::vector<ReducedPoint>& points) {
  size_t n = 0;
  for (const auto& p : points) n += !p.avg && !p.min && !p.max;
  return n;
}

double highest(const std::vector<ReducedPoint>& points) {
  double top = -1;
  for (const auto& p : points) top = std::max(top, p.max.value_or(-1));
  return top;
}

struct Case {
  const char* what;
  std::vector<SeriesRow> rows;
  int64_t from, to, points;
  size_t max_points;  // the answer holds at most this many
  double top;         // the greatest max of all points
  size_t gap_points;  // points without values
  bool gap_between;   // a gap point lies between two points with values
};

TEST(HistoryReduce, SpikesGapsAndBuckets) {
  const int64_t hour = 3600 * 1000;
  auto none = [](int) { return false; };
  std::vector<Case> cases = {
      {"a one-sample spike in an hour of 2 s samples, 100 points",
       instants(
           0, 1800, 2000, [](int i) { return i == 777 ? 100.0 : 5.0; }, none),
       0, hour, 100, 100, 100.0, 0, false},
      {"a 60 s stop in the middle leaves a gap",
       instants(
           0, 1800, 2000, [](int) { return 5.0; }, [](int i) { return i >= 900 && i < 930; }),
       0, hour, 1000, 1000, 5.0, 16, true},
      {"one sample 3 s late (a busy machine) leaves an empty bucket but no gap",
       {{0, 2000, 1, 1, 1},
        {2000, 2000, 1, 1, 1},
        {4000, 2000, 1, 1, 1},
        {9000, 2000, 1, 1, 1},
        {10000, 2000, 1, 1, 1},
        {12000, 2000, 1, 1, 1}},
       0,
       14000,
       1000,
       6,
       1.0,
       0,
       false},
      {"nothing recorded before the history started: a gap at the start",
       instants(
           30 * 60000, 900, 2000, [](int) { return 2.0; }, none),
       0, hour, 60, 60, 2.0, 30, false},
      {"a range after the newest sample ends in a gap",
       instants(
           0, 900, 2000, [](int) { return 2.0; }, none),
       0, hour, 60, 60, 2.0, 30, false},
      {"no rows at all: every bucket a gap", {}, 0, 60000, 10, 10, -1, 10, false},
  };
  for (const auto& c : cases) {
    auto points = reduce(c.rows, c.from, c.to, c.points);
    EXPECT_LE(points.size(), c.max_points) << c.what;
    EXPECT_DOUBLE_EQ(highest(points), c.top) << c.what;
    EXPECT_EQ(gaps_in(points), c.gap_points) << c.what;
    for (size_t i = 1; i < points.size(); ++i) EXPECT_LT(points[i - 1].t, points[i].t) << c.what;
    if (c.gap_between) {
      // Points without values with points with values on both sides of them.
      bool found = false;
      for (size_t i = 1; i + 1 < points.size(); ++i) {
        if (points[i].avg) continue;
        auto valued = [](const ReducedPoint& p) { return p.avg.has_value(); };
        found =
            found || (std::any_of(points.begin(), points.begin() + static_cast<long>(i), valued) &&
                      std::any_of(points.begin() + static_cast<long>(i), points.end(), valued));
      }
      EXPECT_TRUE(found) << c.what;
    }
  }
}

TEST(HistoryReduce, BucketFiguresAreMeanLeastGreatest) {
  // Four instants in one 8 s bucket, then a minute row (period 60 s) whose least and greatest
  // reach past its mean: buckets become a minute wide and weigh the rows by their period.
  std::vector<SeriesRow> rows = {
      {0, 2000, 10, 10, 10},    {2000, 2000, 30, 30, 30},  {4000, 2000, 20, 20, 20},
      {6000, 2000, 40, 40, 40}, {60000, 60000, 50, 5, 95},
  };
  auto points = reduce(rows, 0, 120000, 1000);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0].t, 0);
  EXPECT_DOUBLE_EQ(*points[0].avg, 25.0);
  EXPECT_DOUBLE_EQ(*points[0].min, 10.0);
  EXPECT_DOUBLE_EQ(*points[0].max, 40.0);
  EXPECT_EQ(points[1].t, 60000);
  EXPECT_DOUBLE_EQ(*points[1].min, 5.0);
  EXPECT_DOUBLE_EQ(*points[1].max, 95.0);
}

}  // namespace
