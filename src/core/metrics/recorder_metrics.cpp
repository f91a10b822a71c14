/*
 * Serves a Recorder's latest sample as Prometheus text. It reads the recorder directly and not
 * through a function. Here machine_figures keeps only the machine series, leaving out counters and
 * processes. serve_recorder hands the endpoint a lambda that renders the recorder's latest sample
 * on every request.
 */
#include "metrics/recorder_metrics.hpp"

namespace qv::metrics {

std::vector<Figure> machine_figures(const history::Sample& sample) {
  std::vector<Figure> figures;
  figures.reserve(sample.machine.size());
  for (const auto& series : sample.machine) figures.push_back({series.name, series.value});
  return figures;
}

std::optional<std::string> latest_text(const history::Recorder& recorder) {
  std::optional<history::Sample> sample = recorder.latest();
  if (!sample) return std::nullopt;
  return exposition_text(sample->time_ms, machine_figures(*sample));
}

std::shared_ptr<void> serve_recorder(const history::Recorder& recorder,
                                     const ListenAddress& address, std::ostream& err) {
  // The recorder is captured by reference, so it must outlive the returned handle. The endpoint
  // keeps its default limits.
  auto endpoint = std::make_shared<Endpoint>([&recorder] { return latest_text(recorder); });
  std::string problem;
  if (!endpoint->start(address, problem)) {
    err << "quorvane: --metrics: " << problem << '\n';
    return nullptr;
  }
  return endpoint;
}

}  // namespace qv::metrics
