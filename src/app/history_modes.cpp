/*
 * Maps the GApplication options dictionary onto the history library's headless runs: --record
 * records from the environment's system root, --export copies its companion options into
 * ExportArguments and writes to standard output, and companions given alone end with status 2.
 */
#include "history_modes.hpp"

#include <iostream>

#include "history/headless.hpp"

namespace qv::app {

namespace {

std::optional<std::string> string_option(GVariantDict* options, const char* name) {
  const gchar* value = nullptr;
  if (!g_variant_dict_lookup(options, name, "&s", &value) || !value) return std::nullopt;
  return std::string(value);
}

}  // namespace

int run_record_option(GVariantDict*) {
  return history::run_recorder_until_signal(SysRoot::from_env(), std::cerr);
}

int run_export_option(GVariantDict* options) {
  history::ExportArguments arguments;
  arguments.from = string_option(options, "from");
  arguments.to = string_option(options, "to");
  arguments.format = string_option(options, "format");
  gchar** series = nullptr;
  // The "^as" lookup hands over a NULL-terminated copy owned here, so it is freed once its words
  // are copied.
  if (g_variant_dict_lookup(options, "series", "^as", &series) && series) {
    for (gchar** word = series; *word; ++word) arguments.series.emplace_back(*word);
    g_strfreev(series);
  }
  arguments.processes = g_variant_dict_contains(options, "processes");
  return history::run_export(arguments, std::cout, std::cerr);
}

int refuse_export_option_alone(GVariantDict*) {
  std::cerr << "quorvane: --from, --to, --format, --series and --processes go with --export\n";
  return 2;
}

}  // namespace qv::app
