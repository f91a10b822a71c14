#include "headless.hpp"

#include <algorithm>
#include <csignal>
#include <memory>

#include "history/paths.hpp"
#include "history/recorder.hpp"
#include "history/writer_lock.hpp"
#include "metrics/latest_sample.hpp"
#include "processes/shared_sampler.hpp"

namespace qv::app {

int run_record(const SysRoot& root, const std::optional<metrics::ListenAddress>& metrics,
               std::ostream& err) {
  // The signals wait for sigwait, on this thread; the recorder's thread inherits the mask.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  history::RecorderOptions options{
      .root = root, .database = history::default_database_path(), .role = "service"};
  options.log = &err;
  options.sample_without_lock = metrics.has_value();
  options.readings = &shared_sampler(root);
  options.reading_age = history::kSharedReadingAge;
  history::Recorder recorder(std::move(options));
  // The first period decides: the lock taken and the file opened, or a clear refusal. With the
  // endpoint the program stays: the machine stays on the scrapers' screens while a window
  // records, and the recorder takes over the history when it can.
  if (!recorder.begin()) {
    std::string problem = recorder.problem();
    if (problem.empty()) {
      problem = "another recorder (" +
                history::current_recorder(history::lock_path_for(recorder.database())) +
                ") already records the history";
    }
    err << "quorvane: " << problem;
    if (!metrics) {
      err << '\n';
      return 1;
    }
    err << "; the metrics are served meanwhile, and recording starts when it can\n";
  }
  // The endpoint reads the recorder, so it stops before the recorder does.
  std::shared_ptr<void> endpoint;
  if (metrics && !(endpoint = metrics::serve_latest([&recorder] { return recorder.latest(); },
                                                    *metrics, err))) {
    return 1;
  }
  recorder.start();
  int signal = 0;
  sigwait(&stop_signals, &signal);
  endpoint.reset();
  recorder.stop();
  return 0;
}

int run_export(const history::ExportRequest& request, std::ostream& out, std::ostream& err) {
  history::HistorySource source{history::default_database_path(), nullptr};
  // A series the history does not hold is a mistake on the command line, like an unknown format:
  // status 2. Without a history to look in, or before its first sample, the export says why
  // (status 1).
  if (!request.series.empty()) {
    const history::Span span = history::read_span(source);
    for (const auto& name : request.series) {
      if (!span.problem && span.oldest &&
          std::ranges::find(span.series, name) == span.series.end()) {
        err << "quorvane: unknown series `" << name << "`\n";
        return 2;
      }
    }
  }
  if (auto error = history::export_history(source, request, out)) {
    err << "quorvane: " << *error << '\n';
    return 1;
  }
  return 0;
}

}  // namespace qv::app
