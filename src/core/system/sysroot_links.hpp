#pragma once
// Following symbolic links inside the root: a link such as /sys/class/block/sda1 ->
// ../../devices/.../sda/sda1 or /dev/disk/by-uuid/… -> ../../sda1 is resolved as the kernel
// would, except that absolute targets and ".." never leave the root.
#include <string>
#include <string_view>

#include "system/sysroot.hpp"

namespace qv {

// The absolute path (as seen inside the root) that `absolute` names once every link on the
// way is followed. Components that do not exist are kept as written; after 40 links the rest
// is taken literally, so a link loop cannot hang the caller.
std::string resolve_in_root(const SysRoot& root, std::string_view absolute);

}  // namespace qv
