// The desktop's key files: a desktop entry, a unit file's description, a /.flatpak-info.
#include "fuzz_support.hpp"
#include "groups/desktop_files.hpp"
#include "groups/process_groups.hpp"
#include "groups/unit_files.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qv;
  const std::string_view text = fuzz::as_text(data, size);
  // The id passed in must come back unchanged in the parsed entry, whatever the text says.
  if (auto entry = groups::parse_desktop_entry(text, "id")) {
    fuzz::require(entry->id == "id", "the entry keeps its id");
    fuzz::require(!entry->icon || !entry->icon->empty(), "an icon is never empty");
  }
  // The same input is tried as a unit file, and any description found goes through fill_specifiers
  // with a fixed unit name, whose result is discarded.
  if (auto description = groups::parse_unit_description(text)) {
    fuzz::require(!description->empty(), "a description is never empty");
    (void)groups::fill_specifiers(*description, "a@b\\x2dc.service");
  }
  (void)groups::parse_flatpak_info(text);
  (void)groups::home_of(text, 1000);
  return 0;
}
