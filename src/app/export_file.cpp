/*
 * Suggests dated file names for the history export, using the range's end in local time, and adds
 * .csv to a chosen name that has none.
 */
#include "export_file.hpp"

#include "history/time_text.hpp"
#include "remote/ssh_target.hpp"

namespace qv::app {

namespace {

std::string local_date(int64_t ms) {
  return history::format_local_time(ms / 1000, "%Y-%m-%d");
}

}  // namespace

std::string suggested_export_name(int64_t ms) {
  return "quorvane-history-" + local_date(ms) + ".csv";
}

std::string suggested_far_export_name(const std::string& target, int64_t ms) {
  std::string problem;
  const auto parsed = remote::parse_ssh_target(target, problem);
  std::string host;
  // A name for a file: letters, digits, dots and dashes (an IPv6 address's colons become dashes).
  for (char c : parsed ? parsed->host : target) {
    const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '.' || c == '-' || c == '_';
    host += kept ? c : '-';
  }
  return "quorvane-history-" + host + "-" + local_date(ms) + ".csv";
}

std::filesystem::path with_csv_extension(std::filesystem::path path) {
  // report becomes report.csv while data.txt is kept; .hidden has no extension here and becomes
  // .hidden.csv.
  if (!path.filename().has_extension()) path += ".csv";
  return path;
}

}  // namespace qv::app
