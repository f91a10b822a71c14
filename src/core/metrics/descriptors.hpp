#pragma once
// The descriptors the metrics endpoint may spend on connections. Every connection is a
// descriptor, and a process that runs out of them can no longer open the kernel files the
// recorder samples, nor its database: the endpoint keeps within a budget that leaves a reserve.
#include <cstddef>

namespace qv::metrics {

// Descriptors kept for the rest of the program beyond those open when the endpoint starts: the
// recorder's kernel files (one at a time), its database with its journal files and lock, and a
// graphics library's own.
inline constexpr size_t kDescriptorReserve = 64;

// Raises the soft limit of open descriptors to the hard limit (a login's soft limit is often
// 1024 with a far higher hard one); returns the soft limit then in force.
size_t raise_descriptor_limit();

// The number of descriptors open now, below `limit`.
size_t open_descriptors(size_t limit);

// The connections the endpoint may hold: what `limit` leaves once the `open` descriptors and the
// reserve are set aside, at least 1 and at most `most`.
size_t connection_budget(size_t limit, size_t open, size_t reserve, size_t most);

}  // namespace qv::metrics
