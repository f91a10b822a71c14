#pragma once
// The latest recorded instant on the metrics endpoint: what `quorvane --record --metrics` runs
// beside the recorder. It reads the instant through a function, so the endpoint never needs the
// recorder itself.
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "history/sample.hpp"
#include "metrics/endpoint.hpp"
#include "metrics/exposition.hpp"

namespace qv::metrics {

// The newest sample, or nothing before the first. Called on the endpoint's workers, possibly at
// the same time.
using LatestSample = std::function<std::optional<history::Sample>()>;

// The machine figures and counters of a sample (its processes are left out).
std::vector<Figure> machine_figures(const history::Sample& sample);

// The exposition text of the latest sample, or nothing before the first.
std::optional<std::string> latest_text(const LatestSample& latest);

// Serves the latest sample on `address` until the returned handle is dropped; null, with the
// reason on `err`, when the address cannot be bound. What `latest` reads must outlive the handle.
// Raises the process's soft limit of descriptors to the hard one and keeps the endpoint's
// connections within what leaves the rest of the program its reserve.
std::shared_ptr<void> serve_latest(LatestSample latest, const ListenAddress& address,
                                   std::ostream& err);

}  // namespace qv::metrics
