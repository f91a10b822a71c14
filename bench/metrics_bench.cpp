// What answering one Prometheus scrape costs the recorder: processor time of the endpoint's
// threads (building the text of the latest instant and the HTTP exchange) per GET /metrics, over
// loopback keep-alive scrapes, and the text alone. Prints figures; never fails on them.
//   build/bench/metrics_bench [SCRAPES]
#include <httplib.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "metrics/endpoint.hpp"
#include "metrics/exposition.hpp"

namespace {

using qv::bench::clock_seconds;

// A large desktop's instant: 32 logical processors, 8 disks, 6 interfaces, a graphics card.
std::vector<qv::metrics::Figure> large_machine() {
  std::vector<qv::metrics::Figure> figures = {{"cpu", 23.5}};
  for (int i = 0; i < 32; ++i) figures.push_back({"cpu/" + std::to_string(i), 10.0 + i});
  for (const char* name : {"memory/used", "memory/available", "memory/cached", "swap/used"}) {
    figures.push_back({name, 12345678901.0});
  }
  for (int i = 0; i < 8; ++i) {
    figures.push_back({"disk/nvme" + std::to_string(i) + "n1/read", 1048576.5 * i});
    figures.push_back({"disk/nvme" + std::to_string(i) + "n1/write", 524288.0 * i});
  }
  for (int i = 0; i < 6; ++i) {
    figures.push_back({"net/enp" + std::to_string(i) + "s0/down", 1500.0 * i});
    figures.push_back({"net/enp" + std::to_string(i) + "s0/up", 700.0 * i});
  }
  for (const char* name : {"gpu/utilization", "gpu/memory_used", "gpu/temperature"}) {
    figures.push_back({name, 55});
  }
  figures.push_back({"sensors/hottest", 71.5});
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  const int scrapes = argc > 1 ? std::atoi(argv[1]) : 2000;
  const auto figures = large_machine();

  const double text_start = clock_seconds(CLOCK_THREAD_CPUTIME_ID);
  size_t bytes = 0;
  for (int i = 0; i < scrapes; ++i)
    bytes += qv::metrics::exposition_text(1765800000000 + i, figures).size();
  const double text_each = (clock_seconds(CLOCK_THREAD_CPUTIME_ID) - text_start) / scrapes;

  // The endpoint copies the latest figures, as the recorder's latest() does, and writes them.
  qv::metrics::Endpoint endpoint([&]() -> std::optional<std::string> {
    auto copy = figures;
    return qv::metrics::exposition_text(1765800000000, copy);
  });
  std::string problem;
  if (!endpoint.start({"127.0.0.1", 0}, problem)) {
    std::fprintf(stderr, "metrics_bench: %s\n", problem.c_str());
    return 1;
  }
  httplib::Client client("127.0.0.1", endpoint.port());
  client.set_keep_alive(true);
  client.Get("/metrics");  // the first connection and thread start

  const double process_start = clock_seconds(CLOCK_PROCESS_CPUTIME_ID);
  const double client_start = clock_seconds(CLOCK_THREAD_CPUTIME_ID);
  int ok = 0;
  for (int i = 0; i < scrapes; ++i) {
    auto response = client.Get("/metrics");
    if (response && response->status == 200) ++ok;
  }
  const double client_used = clock_seconds(CLOCK_THREAD_CPUTIME_ID) - client_start;
  const double server_used = clock_seconds(CLOCK_PROCESS_CPUTIME_ID) - process_start - client_used;
  endpoint.stop();

  std::printf("metrics_bench: %d scrapes (%d answered 200), %zu bytes of text each\n", scrapes, ok,
              bytes / static_cast<size_t>(scrapes));
  std::printf("  exposition text alone:        %8.1f us of processor time each\n", text_each * 1e6);
  std::printf("  answering one scrape (server): %8.1f us of processor time each (goal: < 1000)\n",
              server_used / scrapes * 1e6);
  std::printf("  the scraping client:           %8.1f us each (not counted)\n",
              client_used / scrapes * 1e6);
  return 0;
}
