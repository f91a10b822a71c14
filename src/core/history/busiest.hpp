#pragma once
// Which processes an instant keeps: the union of the highest by processor share, by resident
// memory, by disk bytes per second (read and write together) and by graphics card use, ranked
// by processor share.
#include <cstddef>
#include <vector>

#include "history/sample.hpp"

namespace qv::history {

inline constexpr size_t kBusiestPerFigure = 10;

// The union of the `per_figure` highest of each figure, busiest processor share first (ties by
// memory, then by id). A figure of zero never makes a process one of the highest.
std::vector<ProcessFigures> busiest_processes(std::vector<ProcessFigures> all,
                                              size_t per_figure = kBusiestPerFigure);

}  // namespace qv::history
