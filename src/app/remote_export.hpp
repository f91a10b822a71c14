#pragma once
// The Export of a window on another machine: the far machine's history, read through the link
// with get_history_span and get_history, written here as the CSV of a local export (the same
// header, one line per recorded instant or minute, every series).
//
// get_history answers buckets, not rows: the range is read in stretches of 1000 periods, so that
// each bucket holds one row, and a row's time is its bucket's start. Stretches are read from the
// oldest sample on, so regular samples keep their own times; a sample that came late or early
// keeps the time of the bucket it fell in. Minutes (older instants, merged) come a minute a bucket;
// the stretch where they give way to instants is read again a minute at a time. Stretches where
// the history has nothing are not asked for. A sample exactly at the range's end shares the last
// bucket with the one before it.
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "history/store.hpp"
#include "system/json.hpp"

namespace qv::app {

// One command on the far machine, waited for: its answer, or the error text it answered.
using FarCall = std::function<std::variant<Json, std::string>(const std::string& cmd, Json args)>;

// The rows of one get_history answer for `series` over a stretch starting at `from`: the points
// of each series merged by time, each row's period the buckets' width (`lone_width` when every
// point lies at `from`); a point whose series all lack a value (a gap) is no row.
std::vector<history::StoredRow> rows_of_points(const Json& answer, size_t series, int64_t from,
                                               int64_t lone_width);

// Writes the far machine's history between `from` and `to` (milliseconds since the epoch) as
// CSV. Nothing, or the error text (the far end's, or the link's).
std::optional<std::string> export_far_history_csv(const FarCall& call, int64_t from, int64_t to,
                                                  std::ostream& out);

}  // namespace qv::app
