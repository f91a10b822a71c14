/*
 * Folds each row into the bucket holding its time, as a period-weighted mean with least and
 * greatest values, while noting gaps between consecutive rows and at both ends of the range. A
 * second pass turns filled buckets into points, and empty ones into valueless points only where a
 * noted gap overlaps them.
 */
#include "history/reduce.hpp"

#include <algorithm>

namespace qv::history {

namespace {

struct Bucket {
  double weighted_sum = 0;
  double weight = 0;
  double min = 0;
  double max = 0;
  bool filled = false;
};

struct Gap {
  int64_t start;  // exclusive: the last sample before it
  int64_t end;    // exclusive: the first sample after it
};

bool gap_between(int64_t earlier, int64_t later, int64_t period) {
  return static_cast<double>(later - earlier) > kGapPeriods * static_cast<double>(period);
}

}  // namespace

std::vector<ReducedPoint> reduce(const std::vector<SeriesRow>& rows, int64_t from, int64_t to,
                                 int64_t points) {
  std::vector<ReducedPoint> out;
  if (to <= from || points < 1) return out;
  const int64_t range = to - from;
  // Ceiling division, then widened to the longest row period: 0 to 60000 with 10 points gives
  // 6000, but one minute row makes it 60000 and the count 1.
  int64_t width = (range + points - 1) / points;
  for (const auto& r : rows) width = std::max(width, r.period);
  width = std::max<int64_t>(width, 1);
  const int64_t count = std::min(points, (range + width - 1) / width);

  std::vector<Bucket> buckets(static_cast<size_t>(count));
  std::vector<Gap> gaps;
  const SeriesRow* previous = nullptr;
  for (const auto& r : rows) {
    if (r.t < from || r.t > to) continue;
    // Clamped so that a row at exactly `to` falls into the last bucket instead of past it.
    auto index = static_cast<size_t>(std::min((r.t - from) / width, count - 1));
    Bucket& b = buckets[index];
    double weight = static_cast<double>(std::max<int64_t>(r.period, 1));
    if (!b.filled) {
      b.min = r.min;
      b.max = r.max;
      b.filled = true;
    } else {
      b.min = std::min(b.min, r.min);
      b.max = std::max(b.max, r.max);
    }
    b.weighted_sum += r.avg * weight;
    b.weight += weight;
    if (previous) {
      if (gap_between(previous->t, r.t, std::max(previous->period, r.period))) {
        gaps.push_back({previous->t, r.t});
      }
    } else if (gap_between(from, r.t, r.period)) {
      // Gap ends are exclusive, so starting at from - 1 puts `from` itself inside the gap; to + 1
      // below does the same for the end.
      gaps.push_back({from - 1, r.t});
    }
    previous = &r;
  }
  if (!previous) {
    gaps.push_back({from - 1, to + 1});
  } else if (gap_between(previous->t, to, previous->period)) {
    gaps.push_back({previous->t, to + 1});
  }

  out.reserve(buckets.size());
  size_t gap = 0;
  for (int64_t i = 0; i < count; ++i) {
    const Bucket& b = buckets[static_cast<size_t>(i)];
    const int64_t start = from + i * width;
    if (b.filled) {
      out.push_back({start, b.weighted_sum / b.weight, b.min, b.max});
      continue;
    }
    // An empty bucket is a gap when a gap covers part of it.
    const int64_t end = start + width;
    while (gap < gaps.size() && gaps[gap].end <= start) ++gap;
    // Overlap test; the gaps are in time order, so the cursor above only moves forward.
    if (gap < gaps.size() && gaps[gap].start < end && gaps[gap].end > start) {
      out.push_back({start, std::nullopt, std::nullopt, std::nullopt});
    }
  }
  return out;
}

}  // namespace qv::history
