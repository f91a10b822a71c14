/*
 * Turns the --metrics value given with --record into a task that serves the recorder's latest
 * sample, or refuses it with status 2; -1 means go on.
 */
#include "metrics_option.hpp"

#include <iostream>
#include <string>

#include "history/recorder.hpp"
#include "metrics/latest_sample.hpp"

namespace qv::app {

int read_metrics_option(GVariantDict* options, history::Alongside& alongside) {
  const gchar* text = nullptr;
  // With "&s" the dict keeps ownership of the string, so nothing is freed here; without --metrics,
  // `alongside` stays as it was.
  if (!g_variant_dict_lookup(options, "metrics", "&s", &text) || !text) return -1;
  std::string problem;
  auto address = metrics::parse_listen_address(text, problem);
  if (!address) {
    std::cerr << "quorvane: --metrics " << text << ": " << problem
              << " (expected [ADDRESS:]PORT)\n";
    return 2;
  }
  // The parsed address is copied into the task; the recorder is reached by reference when a sample
  // is asked for.
  alongside = [address = *address](const history::Recorder& recorder, std::ostream& err) {
    return metrics::serve_latest([&recorder] { return recorder.latest(); }, address, err);
  };
  return -1;
}

int refuse_metrics_option_alone(GVariantDict*) {
  std::cerr << "quorvane: --metrics goes with --record\n";
  return 2;
}

}  // namespace qv::app
