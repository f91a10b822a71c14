#pragma once
// The number of descriptors the program may hold open at once.
#include <cstddef>

namespace qv {

// Raises the soft limit of open descriptors to the hard limit (a login's soft limit is often
// 1024 with a far higher hard one); returns the soft limit then in force, at most 2^20.
size_t raise_descriptor_limit();

// The soft limit in force now, at most 2^20 (1024 when it cannot be read).
size_t descriptor_limit();

}  // namespace qv
