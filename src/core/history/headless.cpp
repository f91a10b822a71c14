/*
 * Runs the two windowless modes. run_recorder_until_signal blocks SIGTERM and SIGINT before it
 * makes a Recorder, lets begin() decide whether this process may record, starts it, and waits in
 * sigwait until one of those signals arrives, then stops it. run_export checks the command-line
 * values, turns them into an ExportRequest, and hands it to export_history with a source that has
 * no unsaved samples.
 */
#include "history/headless.hpp"

#include <csignal>

#include "history/export.hpp"
#include "history/paths.hpp"
#include "history/recorder.hpp"
#include "history/time_text.hpp"
#include "history/writer_lock.hpp"

namespace qv::history {

int run_recorder_until_signal(const SysRoot& root, std::ostream& err) {
  // The signals wait for sigwait, on this thread; the recorder's thread inherits the mask.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGINT);
  // The mask must be set before start() makes the recorder's thread. That way the signals stay
  // pending for sigwait instead of ending the process by their default action before stop() runs.
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  RecorderOptions options{.root = root, .database = default_database_path(), .role = "service"};
  options.log = &err;
  Recorder recorder(std::move(options));
  // The first period decides: the lock taken and the file opened, or a clear refusal.
  if (!recorder.begin()) {
    std::string problem = recorder.problem();
    // An empty problem after a refused begin() is taken as the lock being held by another
    // recorder.
    if (problem.empty()) {
      problem = "another recorder (" + current_recorder(lock_path_for(recorder.database())) +
                ") already records the history";
    }
    err << "quorvane: " << problem << '\n';
    return 1;
  }
  recorder.start();
  int signal = 0;
  sigwait(&stop_signals, &signal);
  recorder.stop();
  return 0;
}

int run_export(const ExportArguments& arguments, std::ostream& out, std::ostream& err) {
  ExportRequest request;
  // Exit code 2 marks unusable arguments, and 1 marks a failed export.
  if (!arguments.from || !arguments.to) {
    err << "quorvane: --export needs --from TIME and --to TIME\n";
    return 2;
  }
  auto from = parse_time_argument(*arguments.from);
  auto to = parse_time_argument(*arguments.to);
  // Both times are parsed before either is checked, and the first unreadable one is reported.
  for (const auto& [text, value] :
       {std::pair{*arguments.from, from}, std::pair{*arguments.to, to}}) {
    if (!value) {
      err << "quorvane: cannot read the time \"" << text
          << "\": give seconds since 1970 (1765807392) or a local date and time "
             "(2026-12-15T14:03:12, 2026-12-15 14:03, 2026-12-15), optionally with Z or +01:00\n";
      return 2;
    }
  }
  request.from = *from;
  request.to = *to;
  if (request.from > request.to) {
    err << "quorvane: --from is after --to\n";
    return 2;
  }
  std::string format = arguments.format.value_or("csv");
  if (format == "csv") {
    request.format = ExportFormat::Csv;
  } else if (format == "json") {
    request.format = ExportFormat::Json;
  } else {
    err << "quorvane: unknown format \"" << format << "\": use csv or json\n";
    return 2;
  }
  for (const auto& word : arguments.series) {
    size_t start = 0;
    // "cpu,,mem," gives "cpu", skips the empty field, gives "mem", and then skips the empty tail.
    // After that, start passes the word's size and the loop ends.
    while (start <= word.size()) {
      size_t end = word.find(',', start);
      if (end == std::string::npos) end = word.size();
      if (end > start) request.series.push_back(word.substr(start, end - start));
      start = end + 1;
    }
  }
  request.processes = arguments.processes;
  // The null unsaved source means only what the file holds is exported.
  HistorySource source{default_database_path(), nullptr};
  if (auto error = export_history(source, request, out)) {
    err << "quorvane: " << *error << '\n';
    return 1;
  }
  return 0;
}

}  // namespace qv::history
