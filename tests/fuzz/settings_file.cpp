// The settings file (quorvane.conf): key=value lines. A text that reads must read the same once
// written back, or a setting would change by being saved. The one form the file cannot keep is
// an empty column list: its empty value reads back as one empty column.
#include "fuzz_support.hpp"
#include "settings/config.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qv;
  Expected<ConfigData> read = parse_configs(fuzz::as_text(data, size));
  fuzz::require(read.value.has_value() == read.error.empty(), "settings or an error");
  if (!read.value) return 0;
  Expected<ConfigData> again = parse_configs(config_text(*read.value));
  fuzz::require(again.value.has_value(), "written settings read back");
  if (read.value->processes_table_values.empty()) read.value->processes_table_values = {""};
  fuzz::require(to_json(*again.value) == to_json(*read.value), "written settings read the same");
  return 0;
}
