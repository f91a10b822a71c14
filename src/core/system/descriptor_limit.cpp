#include "system/descriptor_limit.hpp"

#include <sys/resource.h>

#include <algorithm>

namespace qv {

namespace {

// An unlimited hard limit is still bounded by the kernel's nr_open; no budget needs more.
constexpr rlim_t kCounted = 1 << 20;

}  // namespace

size_t raise_descriptor_limit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1024;
  if (limit.rlim_cur < limit.rlim_max) {
    rlimit raised = limit;
    raised.rlim_cur = limit.rlim_max;
    if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
  }
  return static_cast<size_t>(std::min<rlim_t>(limit.rlim_cur, kCounted));
}

size_t descriptor_limit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1024;
  return static_cast<size_t>(std::min<rlim_t>(limit.rlim_cur, kCounted));
}

}  // namespace qv
