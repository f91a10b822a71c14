// /etc/passwd as bytes: the login name and the user id of each line. The first four bytes of
// the input are the user id asked for, the rest is the file.
#include <cstring>

#include "fuzz_support.hpp"
#include "processes/readers.hpp"
#include "system/text.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qv;
  uint32_t uid = 0;
  if (size >= sizeof uid) {
    std::memcpy(&uid, data, sizeof uid);
    data += sizeof uid;
    size -= sizeof uid;
  }
  UserNames users(fuzz::as_text(data, size));
  for (uint32_t id : {uid, 0u, 1000u, 65534u}) {
    const std::string& shown = users.name(id);
    fuzz::require(is_valid_utf8(shown), "a name is valid UTF-8");
    // A passwd line may give an id an empty login name; without a line the id is its name.
    if (auto found = users.find(id)) {
      fuzz::require(shown == *found, "the passwd name is shown");
    } else {
      fuzz::require(shown == std::to_string(id), "an id without a name shows as its number");
    }
  }
  return 0;
}
