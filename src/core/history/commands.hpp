#pragma once
// The history commands: get_history_span, get_history and get_processes_at. They read the
// database named by the source (and the program's own recorder's unsaved samples), so the
// program that owns them adds them to its command table with that source.
#include <memory>

#include "history/query.hpp"
#include "protocol/command.hpp"

namespace qv::history {

CommandTable history_commands(std::shared_ptr<const HistorySource> source);

Json to_json(const Span& span);
Json to_json(const std::vector<SeriesPoints>& series);
Json to_json(const ProcessesAtTime& at);

}  // namespace qv::history
