// /proc/<pid>/status: the name, the parent and the real user, named through /etc/passwd.
#include "fuzz_support.hpp"
#include "processes/readers.hpp"
#include "system/text.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qv;
  // A fixed two-user passwd, built once per process, names ids 0 and 1000; any other id is left to
  // UserNames' own fallback.
  static const UserNames users(
      "root:x:0:0:root:/root:/bin/bash\n"
      "anna:x:1000:1000:Anna:/home/anna:/bin/bash\n");
  auto status = parse_proc_status(fuzz::as_text(data, size), users);
  if (status) {
    fuzz::require(is_valid_utf8(status->name), "the name is valid UTF-8");
    fuzz::require(is_valid_utf8(status->ppid), "the parent is valid UTF-8");
    // The user must be non-empty even for ids the two-line passwd above does not list.
    fuzz::require(!status->user.empty() && is_valid_utf8(status->user), "the user is named");
  }
  return 0;
}
