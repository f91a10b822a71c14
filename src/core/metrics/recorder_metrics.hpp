#pragma once
// The recorder's latest instant on the metrics endpoint: what `quorvane --record --metrics`
// runs beside the recorder.
#include <memory>
#include <ostream>
#include <vector>

#include "history/recorder.hpp"
#include "history/sample.hpp"
#include "metrics/endpoint.hpp"
#include "metrics/exposition.hpp"

namespace qv::metrics {

// The machine figures of a sample (its processes are left out).
std::vector<Figure> machine_figures(const history::Sample& sample);

// The exposition text of the recorder's latest sample, or nothing before the first.
std::optional<std::string> latest_text(const history::Recorder& recorder);

// Serves the recorder's latest instant on `address` until the returned handle is dropped; null,
// with the reason on `err`, when the address cannot be bound. The recorder must outlive it.
std::shared_ptr<void> serve_recorder(const history::Recorder& recorder,
                                     const ListenAddress& address, std::ostream& err);

}  // namespace qv::metrics
