/*
 * Serves the newest recorded sample as Prometheus text. machine_figures flattens a sample's
 * machine series and then its counters into one list of figures. latest_text pulls a sample
 * through the LatestSample function and renders it, and answers nothing before the first sample.
 * serve_latest wraps latest_text in an Endpoint, after sizing the endpoint's connection budget
 * from the raised descriptor limit.
 */
#include "metrics/latest_sample.hpp"

#include "metrics/descriptors.hpp"

namespace qv::metrics {

std::vector<Figure> machine_figures(const history::Sample& sample) {
  std::vector<Figure> figures;
  // The exact count is known up front: one figure per machine series plus one per counter.
  figures.reserve(sample.machine.size() + sample.counters.size());
  for (const auto& series : sample.machine) figures.push_back({series.name, series.value});
  for (const auto& counter : sample.counters) figures.push_back({counter.name, counter.value});
  return figures;
}

std::optional<std::string> latest_text(const LatestSample& latest) {
  std::optional<history::Sample> sample = latest();
  if (!sample) return std::nullopt;
  return exposition_text(sample->time_ms, machine_figures(*sample));
}

std::shared_ptr<void> serve_latest(LatestSample latest, const ListenAddress& address,
                                   std::ostream& err) {
  // The budget below is worked out from the raised limit, so the limit has to be raised first.
  const size_t limit = raise_descriptor_limit();
  EndpointLimits limits;
  limits.connections =
      connection_budget(limit, open_descriptors(limit), kDescriptorReserve, limits.connections);
  // The lambda owns the moved function, so each request calls it and renders the newest sample at
  // that moment.
  auto endpoint = std::make_shared<Endpoint>(
      [latest = std::move(latest)] { return latest_text(latest); }, limits);
  std::string problem;
  // On failure the only shared_ptr to the endpoint is dropped here, and the caller gets null.
  if (!endpoint->start(address, problem)) {
    err << "quorvane: --metrics: " << problem << '\n';
    return nullptr;
  }
  return endpoint;
}

}  // namespace qv::metrics
