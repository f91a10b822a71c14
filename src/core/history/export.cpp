#include "history/export.hpp"

#include <cmath>
#include <fstream>

#include "history/time_text.hpp"
#include "system/json.hpp"
#include "system/text.hpp"

namespace qv::history {

namespace {

// A CSV text field: quoted when it holds a comma, a quote or a line break; quotes doubled. A
// spreadsheet reads a cell that begins with =, +, -, @, a tab or a carriage return as a formula,
// and a process may name itself so (`=cmd|' /c calc'!A0`): such a text gets a leading ' that
// makes it plain text. Numbers are written without this function.
std::string csv_field(std::string_view given) {
  std::string text;
  if (!given.empty() &&
      std::string_view("=+-@\t\r").find(given.front()) != std::string_view::npos) {
    text = '\'';
  }
  text += given;
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

// Numbers as written: whole numbers without decimals, others with up to three.
std::string number_text(double v) {
  if (std::floor(v) == v && std::fabs(v) < 1e15) return std::to_string(static_cast<int64_t>(v));
  std::string text = fixed(v, 3);
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text;
}

// ISO 8601 with the local offset: "2026-12-15T14:03:12+01:00".
std::string iso_time(int64_t ms) {
  std::string s = format_local_time(ms / 1000, "%Y-%m-%dT%H:%M:%S%z");
  if (s.size() >= 5) s.insert(s.size() - 2, ":");
  return s;
}

// CSV: the machine's table, then (with processes) an empty line and the processes' table, each
// read from the history as it is written.
void write_csv(ExportReading& reading, bool processes, std::ostream& out) {
  write_csv_header(reading.series(), out);
  reading.each_row(false, [&out](const StoredRow& row, const std::vector<StoredProcess>&) {
    write_csv_row(row, out);
  });
  if (!processes) return;
  out << "\ntime,time_ms,rank,pid,name,user,command,cpu,memory,read,write,gpu\n";
  reading.each_process([&out](int64_t t, const StoredProcess& p) {
    const auto& f = p.figures;
    out << iso_time(t) << ',' << t << ',' << p.rank << ',' << f.pid << ',' << csv_field(f.name)
        << ',' << csv_field(f.user) << ',' << csv_field(f.command) << ',' << number_text(f.cpu)
        << ',' << f.memory << ',' << number_text(f.read) << ',' << number_text(f.write) << ','
        << number_text(f.gpu) << '\n';
  });
}

void write_json(const ExportRequest& request, ExportReading& reading, std::ostream& out) {
  const auto& series = reading.series();
  Json names = Json::array();
  for (const auto& name : series) names.push_back(Json{{"name", name}, {"unit", unit_of(name)}});
  // Written a row at a time as the rows are read: a month of rows never sits in memory.
  out << "{\"from\":" << request.from << ",\"to\":" << request.to << ",\"series\":" << names.dump()
      << ",\"rows\":[";
  bool first = true;
  reading.each_row(request.processes, [&](const StoredRow& r,
                                          const std::vector<StoredProcess>& processes) {
    Json row = Json::object();
    row["time"] = r.t;
    row["period_ms"] = r.period;
    auto figures = [&](const std::vector<std::optional<double>>& values) {
      Json j = Json::object();
      for (size_t i = 0; i < series.size(); ++i) {
        j[series[i]] = values[i] ? Json(*values[i]) : Json(nullptr);
      }
      return j;
    };
    row["values"] = figures(r.avg);
    if (r.period != kPeriodMs) {
      row["min"] = figures(r.min);
      row["max"] = figures(r.max);
    }
    if (request.processes) row["processes"] = processes_json(processes);
    out << (first ? "" : ",") << '\n' << row.dump(-1, ' ', false, Json::error_handler_t::replace);
    first = false;
  });
  out << "\n]}\n";
}

}  // namespace

void write_csv_header(const std::vector<std::string>& series, std::ostream& out) {
  out << "time,time_ms,period_ms";
  for (const auto& name : series) out << ',' << csv_field(name);
  out << '\n';
}

void write_csv_row(const StoredRow& row, std::ostream& out) {
  out << iso_time(row.t) << ',' << row.t << ',' << row.period;
  for (const auto& v : row.avg) {
    out << ',';
    if (v) out << number_text(*v);
  }
  out << '\n';
}

std::optional<std::string> export_history(const HistorySource& source, const ExportRequest& request,
                                          std::ostream& out) {
  if (request.from > request.to) return std::string("the start of the range is after its end");
  auto opened = ExportReading::open(source, request.series, request.from, request.to);
  if (auto* error = std::get_if<std::string>(&opened)) return *error;
  auto& reading = std::get<ExportReading>(opened);
  if (request.format == ExportFormat::Csv) {
    write_csv(reading, request.processes, out);
  } else {
    write_json(request, reading, out);
  }
  out.flush();
  if (!out) return std::string("the export could not be written");
  return std::nullopt;
}

std::optional<std::string> export_history_csv_file(const HistorySource& source, int64_t from,
                                                   int64_t to, const std::filesystem::path& path) {
  return write_whole_file(path, [&](std::ostream& out) {
    ExportRequest request;
    request.from = from;
    request.to = to;
    return export_history(source, request, out);
  });
}

std::optional<std::string> write_whole_file(
    const std::filesystem::path& path,
    const std::function<std::optional<std::string>(std::ostream&)>& write) {
  std::filesystem::path partial = path;
  partial += ".part";
  {
    std::ofstream file(partial, std::ios::binary | std::ios::trunc);
    if (!file) return "cannot write " + partial.string();
    std::optional<std::string> error = write(file);
    if (!error && !file.flush()) error = "cannot write " + partial.string();
    if (error) {
      file.close();
      std::error_code ignored;
      std::filesystem::remove(partial, ignored);
      return error;
    }
  }
  std::error_code ec;
  std::filesystem::rename(partial, path, ec);
  if (ec) return "cannot write " + path.string() + ": " + ec.message();
  return std::nullopt;
}

}  // namespace qv::history
