#pragma once
// `quorvane --record --metrics [ADDRESS:]PORT`: the recorder's latest instant for Prometheus.
#include <glib.h>

#include "history/headless.hpp"

namespace qv::app {

// Reads --metrics from the options given with --record: -1 with `alongside` set to start the
// endpoint (left empty without --metrics), or 2 with the reason on standard error when the
// address cannot be read.
int read_metrics_option(GVariantDict* options, history::Alongside& alongside);

// --metrics without --record: the usage error, status 2.
int refuse_metrics_option_alone(GVariantDict* options);

}  // namespace qv::app
