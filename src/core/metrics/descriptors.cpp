#include "metrics/descriptors.hpp"

#include <fcntl.h>
#include <sys/resource.h>

#include <algorithm>

namespace qv::metrics {

size_t raise_descriptor_limit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1024;
  if (limit.rlim_cur < limit.rlim_max) {
    rlimit raised = limit;
    raised.rlim_cur = limit.rlim_max;
    if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
  }
  // An unlimited hard limit is still bounded by the kernel's nr_open; no budget needs more.
  constexpr rlim_t kCounted = 1 << 20;
  return static_cast<size_t>(std::min<rlim_t>(limit.rlim_cur, kCounted));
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
