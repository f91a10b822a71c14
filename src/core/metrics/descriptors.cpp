#include "metrics/descriptors.hpp"

#include <fcntl.h>

#include <algorithm>

#include "system/descriptor_limit.hpp"

namespace qv::metrics {

size_t raise_descriptor_limit() {
  return qv::raise_descriptor_limit();
}

size_t open_descriptors(size_t limit) {
  // The kernel gives the lowest free number: at start, the open descriptors are the first ones.
  constexpr size_t kScanned = 1 << 16;
  size_t open = 0;
  for (size_t fd = 0; fd < std::min(limit, kScanned); ++fd) {
    if (::fcntl(static_cast<int>(fd), F_GETFD) != -1) ++open;
  }
  return open;
}

size_t connection_budget(size_t limit, size_t open, size_t reserve, size_t most) {
  const size_t kept = open + reserve;
  const size_t left = limit > kept ? limit - kept : 0;
  return std::clamp<size_t>(left, 1, std::max<size_t>(most, 1));
}

}  // namespace qv::metrics
