// The endpoint against clients that hold on to it: idle connections, a request sent a byte at a
// time, a body announced and never sent, more connections than it may hold. Scrapes beside them
// are answered at once.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "metrics/descriptors.hpp"
#include "metrics/endpoint.hpp"
#include "metrics/exposition.hpp"

namespace {

using Clock = std::chrono::steady_clock;

int connect_to(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// True when the server has closed `fd` (or reset it) within `wait`; what it answered before is
// read and dropped.
bool closed_by_server(int fd, std::chrono::milliseconds wait) {
  const auto end = Clock::now() + wait;
  while (true) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(std::max<int64_t>(0, left.count()))) <= 0) return false;
    char buffer[4096];
    if (::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT) <= 0) return true;
  }
}

struct Connections {
  std::vector<int> fds;
  ~Connections() {
    for (int fd : fds) ::close(fd);
  }
};

// The longest of `count` scrapes, each on a connection of its own; fails the test on a scrape
// that is not answered 200.
Clock::duration slowest_scrape(int port, int count) {
  Clock::duration slowest{};
  for (int i = 0; i < count; ++i) {
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(10, 0);
    const auto begin = Clock::now();
    auto answer = client.Get("/metrics");
    slowest = std::max(slowest, Clock::now() - begin);
    EXPECT_TRUE(answer) << "scrape " << i << ": " << httplib::to_string(answer.error());
    if (answer) {
      EXPECT_EQ(answer->status, 200) << "scrape " << i;
    }
  }
  return slowest;
}

qv::metrics::Endpoint::Source one_figure() {
  return [] { return std::optional<std::string>(qv::metrics::exposition_text(1000, {})); };
}

TEST(MetricsEndpointLoad, ScrapesAreAnsweredBesideClientsThatHoldOn) {
  qv::metrics::Endpoint endpoint(one_figure());
  std::string problem;
  ASSERT_TRUE(endpoint.start({"127.0.0.1", 0}, problem)) << problem;

  Connections idle;
  for (int i = 0; i < 250; ++i) {
    idle.fds.push_back(connect_to(endpoint.port()));
    ASSERT_GE(idle.fds.back(), 0) << i;
  }
  // A body announced and never sent, and a request that comes a byte every 100 ms.
  Connections stalled;
  stalled.fds.push_back(connect_to(endpoint.port()));
  const std::string post = "POST /metrics HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\n";
  ASSERT_EQ(::send(stalled.fds[0], post.data(), post.size(), MSG_NOSIGNAL),
            static_cast<ssize_t>(post.size()));
  const int slow = connect_to(endpoint.port());
  stalled.fds.push_back(slow);
  std::atomic<bool> done = false;
  std::thread writer([&] {
    const std::string request = "GET /metrics HTTP/1.1\r\nHost: x\r\nX-Slow: ";
    for (size_t i = 0; !done; ++i) {
      char byte = i < request.size() ? request[i] : 'a';
      if (::send(slow, &byte, 1, MSG_NOSIGNAL) != 1) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });

  const auto slowest = slowest_scrape(endpoint.port(), 20);
  EXPECT_LT(slowest, std::chrono::seconds(1))
      << std::chrono::duration_cast<std::chrono::milliseconds>(slowest).count() << " ms";
  // The stalled requests lose their connections once their second is up.
  EXPECT_TRUE(closed_by_server(stalled.fds[0], std::chrono::seconds(5)));
  EXPECT_TRUE(closed_by_server(slow, std::chrono::seconds(5)));
  done = true;
  writer.join();
  endpoint.stop();
}

TEST(MetricsEndpointLoad, TheOldestIdleConnectionMakesRoomForANewOne) {
  qv::metrics::EndpointLimits limits;
  limits.connections = 8;
  limits.idle = std::chrono::seconds(60);  // only room, not time, closes them here
  qv::metrics::Endpoint endpoint(one_figure(), limits);
  std::string problem;
  ASSERT_TRUE(endpoint.start({"127.0.0.1", 0}, problem)) << problem;

  // Opened one at a time, each held by the endpoint before the next comes.
  Connections idle;
  for (int i = 0; i < 20; ++i) {
    idle.fds.push_back(connect_to(endpoint.port()));
    ASSERT_GE(idle.fds.back(), 0) << i;
    if (i >= 8) {
      ASSERT_TRUE(closed_by_server(idle.fds[i - 8], std::chrono::seconds(5))) << i;
    }
  }
  const auto slowest = slowest_scrape(endpoint.port(), 3);
  EXPECT_LT(slowest, std::chrono::seconds(1));
  // The newest are still open: the scrapes pushed out the oldest of them only.
  for (size_t i = 15; i < idle.fds.size(); ++i) {
    EXPECT_FALSE(closed_by_server(idle.fds[i], std::chrono::milliseconds(0))) << i;
  }
  endpoint.stop();
}

TEST(MetricsEndpointLoad, ConnectionsLeaveTheRestOfTheProgramItsReserve) {
  struct Case {
    size_t limit, open, budget;
  };
  const Case cases[] = {
      {200, 10, 200 - 10 - qv::metrics::kDescriptorReserve},
      {1024, 40, 512},  // no more than asked for
      {60, 10, 1},      // nothing left: still one connection at a time
      {10, 12, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(qv::metrics::connection_budget(c.limit, c.open, qv::metrics::kDescriptorReserve, 512),
              c.budget)
        << c.limit << " " << c.open;
  }
}

}  // namespace
