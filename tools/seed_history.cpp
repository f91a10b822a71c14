// quorvane-seed-history FILE HOURS: writes a made-up recorded history of HOURS hours, ending
// now, into the history file FILE (created with the program's own schema when missing), as the
// recorder would have written it every 2 s. The tour starts the window on it, so the long past
// ranges have something to draw; recording that long for real would take those hours.
//
// The busiest processes come on standard input, one a line, tab-separated:
//   PID <tab> START_TICKS <tab> NAME <tab> USER <tab> COMMAND
// The first one leads on memory; the last one is the busy one of a processor spike a quarter of
// the way back from now (for example a build), lasting ten minutes.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "history/sample.hpp"
#include "history/store.hpp"

namespace {

using qv::history::ProcessFigures;
using qv::history::Sample;

constexpr int64_t kHourMs = 3'600'000;
constexpr int64_t kSpikeMs = 10 * 60'000;
constexpr double kPi = 3.141592653589793;

// The processes as read from the input; a line without five fields is refused.
bool read_processes(std::istream& in, std::vector<ProcessFigures>& out, std::string& error) {
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (line.empty()) continue;
    std::vector<std::string> fields;
    std::stringstream split(line);
    for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
    char* end = nullptr;
    if (fields.size() != 5) {
      error = "line " + std::to_string(number) + ": expected 5 tab-separated fields";
      return false;
    }
    ProcessFigures p;
    p.pid = static_cast<uint32_t>(std::strtoul(fields[0].c_str(), &end, 10));
    if (*end != '\0' || fields[0].empty()) {
      error = "line " + std::to_string(number) + ": the pid is not a number";
      return false;
    }
    p.start_time = std::strtoull(fields[1].c_str(), &end, 10);
    if (*end != '\0' || fields[1].empty()) {
      error = "line " + std::to_string(number) + ": the start ticks are not a number";
      return false;
    }
    p.name = fields[2];
    p.user = fields[3];
    p.command = fields[4];
    out.push_back(std::move(p));
  }
  return true;
}

// One instant `ago` milliseconds before the end: a processor that idles with a slow wave, and
// peaks in the spike; memory in use that follows it a little.
Sample sample_at(int64_t t, int64_t ago, int64_t spike_ago,
                 const std::vector<ProcessFigures>& all) {
  double wave = std::sin(static_cast<double>(ago) / kHourMs * kPi / 3);
  bool spiking = ago <= spike_ago && ago > spike_ago - kSpikeMs;
  double cpu = spiking ? 88 + 4 * wave : 9 + 5 * wave;
  Sample s;
  s.time_ms = t;
  s.machine = {
      {"cpu", cpu},
      {"memory/used", 5.2e9 + 4e8 * wave + (spiking ? 1.5e9 : 0)},
      {"memory/available", 10.6e9 - 4e8 * wave - (spiking ? 1.5e9 : 0)},
      {"memory/cached", 3.1e9},
      {"swap/used", 0},
  };
  for (size_t i = 0; i < all.size(); ++i) {
    ProcessFigures p = all[i];
    bool busy = spiking && i + 1 == all.size();
    p.cpu = busy ? cpu * 0.8 : (cpu / 2) / static_cast<double>(i + 1);
    p.memory = static_cast<uint64_t>((busy ? 1.6e9 : 0) + 1.2e9 / static_cast<double>(i + 1));
    p.read = busy ? 4.2e7 : 1e5 / static_cast<double>(i + 1);
    p.write = busy ? 1.8e7 : 4e4 / static_cast<double>(i + 1);
    s.processes.push_back(std::move(p));
  }
  // Busiest first, by processor share.
  std::stable_sort(s.processes.begin(), s.processes.end(),
                   [](const auto& a, const auto& b) { return a.cpu > b.cpu; });
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: quorvane-seed-history FILE HOURS < processes\n");
    return 2;
  }
  char* end = nullptr;
  double hours = std::strtod(argv[2], &end);
  if (*end != '\0' || !(hours > 0) || hours > 24 * 31) {
    std::fprintf(stderr, "quorvane-seed-history: HOURS must be a number from above 0 to 744\n");
    return 2;
  }
  std::vector<ProcessFigures> processes;
  std::string error;
  if (!read_processes(std::cin, processes, error)) {
    std::fprintf(stderr, "quorvane-seed-history: %s\n", error.c_str());
    return 2;
  }
  std::filesystem::path file = argv[1];
  std::filesystem::create_directories(file.parent_path().empty() ? "." : file.parent_path());
  auto store = qv::history::Store::open(file, true, error);
  if (!store) {
    std::fprintf(stderr, "quorvane-seed-history: %s\n", error.c_str());
    return 1;
  }
  int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::system_clock::now().time_since_epoch())
                    .count();
  int64_t span = static_cast<int64_t>(hours * kHourMs);
  int64_t first = now - span;
  first -= first % qv::history::kPeriodMs;
  int64_t spike_ago = span / 4;
  std::vector<Sample> batch;
  for (int64_t t = first; t < now; t += qv::history::kPeriodMs) {
    batch.push_back(sample_at(t, now - t, spike_ago, processes));
    if (batch.size() == 1800 || t + qv::history::kPeriodMs >= now) {
      if (store->write(batch) != qv::history::WriteResult::Ok || !store->set_aside().empty()) {
        std::fprintf(stderr, "quorvane-seed-history: a write failed: %s\n", store->error().c_str());
        return 1;
      }
      batch.clear();
    }
  }
  if (store->database().exec("PRAGMA wal_checkpoint(TRUNCATE)") != 0) {
    std::fprintf(stderr, "quorvane-seed-history: %s\n", store->error().c_str());
    return 1;
  }
  std::printf("%s: %lld samples from %lld to %lld\n", file.c_str(),
              static_cast<long long>((now - first) / qv::history::kPeriodMs),
              static_cast<long long>(first), static_cast<long long>(now));
  return 0;
}
