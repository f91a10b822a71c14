// The HTTP endpoint: its address forms, and what it answers on a loopback port of its own.
#include "metrics/endpoint.hpp"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>

#include "metrics/exposition.hpp"

namespace {

TEST(MetricsAddress, LoopbackUnlessAnAddressIsGiven) {
  struct Case {
    const char* text;
    const char* host;
    int port;
  };
  const Case cases[] = {
      {"9464", "127.0.0.1", 9464},         {":9464", "127.0.0.1", 9464},
      {"0.0.0.0:9464", "0.0.0.0", 9464},   {"[::1]:1", "::1", 1},
      {"box.lan:65535", "box.lan", 65535},
  };
  for (const auto& c : cases) {
    std::string problem;
    auto address = qv::metrics::parse_listen_address(c.text, problem);
    ASSERT_TRUE(address) << c.text << ": " << problem;
    EXPECT_EQ(address->host, c.host);
    EXPECT_EQ(address->port, c.port);
  }
  // Each of these texts must be refused, and must also leave a message in problem. Ports 0 and
  // 65536 fall outside the accepted range, where 1 and 65535 pass. An IPv6 host without brackets
  // ("::1:9464") is refused, as are an empty port, a non-numeric port and trailing characters.
  for (const char* bad : {"", ":", "0", "65536", "host:", "host:x", "::1:9464", "9464x"}) {
    std::string problem;
    EXPECT_FALSE(qv::metrics::parse_listen_address(bad, problem)) << bad;
    EXPECT_FALSE(problem.empty()) << bad;
  }
}

TEST(MetricsEndpoint, ServesOnlyGetMetrics) {
  // The flag is atomic because the test sets it while the endpoint's own thread may call the
  // source.
  std::atomic<bool> sampled = false;
  qv::metrics::Endpoint endpoint([&]() -> std::optional<std::string> {
    // Returning nullopt stands for "nothing sampled yet", which the endpoint answers with 503
    // rather than an empty body.
    if (!sampled) return std::nullopt;
    return qv::metrics::exposition_text(1000, {{"memory/used", 42}});
  });
  std::string problem;
  // Port 0 lets the system choose a free port; endpoint.port() then reports the port actually
  // bound, and both the client and the twin below use it.
  ASSERT_TRUE(endpoint.start({"127.0.0.1", 0}, problem)) << problem;
  httplib::Client client("127.0.0.1", endpoint.port());

  auto early = client.Get("/metrics");
  ASSERT_TRUE(early);
  EXPECT_EQ(early->status, 503);

  sampled = true;
  auto scrape = client.Get("/metrics");
  ASSERT_TRUE(scrape);
  EXPECT_EQ(scrape->status, 200);
  EXPECT_EQ(scrape->get_header_value("Content-Type"), qv::metrics::kContentType);
  // The surrounding newlines make the match a whole line, so neither a prefix nor a longer name
  // can satisfy it.
  EXPECT_NE(scrape->body.find("\nquorvane_memory_used_bytes 42\n"), std::string::npos);

  // Only the exact path "/metrics" is served: a trailing slash, different case or an extension
  // each give 404.
  for (const char* path : {"/", "/metrics/", "/Metrics", "/metrics.txt"}) {
    auto other = client.Get(path);
    ASSERT_TRUE(other) << path;
    EXPECT_EQ(other->status, 404) << path;
  }
  auto post = client.Post("/metrics", "x", "text/plain");
  ASSERT_TRUE(post);
  // A POST to the served path only has to fail with some status of 400 or above; no particular
  // code is required.
  EXPECT_GE(post->status, 400);

  // A second endpoint cannot take the same port.
  qv::metrics::Endpoint twin([] { return std::optional<std::string>("x"); });
  // The same problem string is reused; its message must name the host that could not be bound.
  EXPECT_FALSE(twin.start({"127.0.0.1", endpoint.port()}, problem));
  EXPECT_NE(problem.find("cannot listen on 127.0.0.1:"), std::string::npos);
  endpoint.stop();
}

}  // namespace
