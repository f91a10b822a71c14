#pragma once
// Reduces the stored rows of one series to at most the number of points a graph draws: each
// point is a time bucket's mean, least and greatest value, so a spike shorter than a bucket
// still shows as its maximum. A stretch without samples (the machine was off, recording was
// paused) stays a gap: the empty buckets inside it are points without values.
#include <cstdint>
#include <optional>
#include <vector>

namespace qv::history {

// One stored value of the series: an instant (period 2000) or a minute's figures.
struct SeriesRow {
  int64_t t = 0;
  int64_t period = 0;
  double avg = 0;
  double min = 0;
  double max = 0;
};

struct ReducedPoint {
  int64_t t = 0;  // the start of the bucket
  std::optional<double> avg;
  std::optional<double> min;
  std::optional<double> max;
};

// Two rows further apart than this many of their periods have a gap between them.
inline constexpr double kGapPeriods = 2.5;

// `rows` oldest first, within [from, to]; `from` < `to`; 1 <= `points`. The buckets are at
// least as wide as the longest period among the rows, so instants that arrive a little late
// never leave a false gap; buckets without a row are left out unless they lie in a gap.
std::vector<ReducedPoint> reduce(const std::vector<SeriesRow>& rows, int64_t from, int64_t to,
                                 int64_t points);

}  // namespace qv::history
