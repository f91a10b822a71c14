#pragma once
// The process table from the shared readings: each process of the latest reading, with its CPU
// share and disk speeds over the interval since an earlier reading of the same process.
#include <vector>

#include "processes/reading.hpp"
#include "processes/record.hpp"

namespace qv {

// One row per process of `now`, in its listing order. Without `before` (no earlier reading yet)
// or for a process `before` lacks (it started since, or its id names a new process), the share
// and the speeds are absent. An unreadable /proc/stat in either reading leaves every share
// absent. Speeds are the growth of the io counters over the seconds between the readings, never
// negative.
std::vector<ProcessRow> process_rows(const Reading& now, const Reading* before);

}  // namespace qv
