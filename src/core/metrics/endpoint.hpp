#pragma once
// The HTTP endpoint Prometheus scrapes: GET /metrics answers the latest instant's exposition
// text; every other path is not found. cpp-httplib reads the requests and writes the answers;
// the connections are scheduled here, so that no client can hold the endpoint:
// - one thread accepts connections and watches the idle ones; a connection goes to a worker only
//   once its request starts to arrive, and back to the watcher between requests;
// - a few workers answer; the whole request must arrive within a second of a worker taking it;
// - the connections held are bounded (the oldest idle one is closed to make room), and so is
//   the queue of requests waiting for a worker (a request that does not fit is closed).
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace qv::metrics {

struct ListenAddress {
  std::string host = "127.0.0.1";  // loopback unless the user names an address
  int port = 0;
};

// Reads "PORT", ":PORT", "ADDRESS:PORT" or "[IPV6]:PORT"; `problem` says what is wrong.
std::optional<ListenAddress> parse_listen_address(std::string_view text, std::string& problem);

struct EndpointLimits {
  size_t workers = 4;
  size_t queue = 64;                         // requests waiting for a worker
  size_t connections = 512;                  // connections held at once, idle or served
  std::chrono::milliseconds idle{5000};      // a connection without a request is then closed
  std::chrono::milliseconds request{1000};   // from a request's first byte to its last
  std::chrono::milliseconds response{5000};  // from an answer's first byte to its last
};

class Endpoint {
 public:
  // The exposition text of the latest instant, or nothing before the first one (answered 503).
  // Called on the workers' threads, possibly at the same time.
  using Source = std::function<std::optional<std::string>()>;
  explicit Endpoint(Source source, EndpointLimits limits = {});
  ~Endpoint();
  Endpoint(const Endpoint&) = delete;
  Endpoint& operator=(const Endpoint&) = delete;

  // Binds the address and serves until stop(); false, with the reason, when it cannot bind.
  // Port 0 takes a free port (see port()).
  bool start(const ListenAddress& address, std::string& problem);
  int port() const { return port_; }
  void stop();

 private:
  struct State;
  Source source_;
  EndpointLimits limits_;
  std::unique_ptr<State> state_;
  int port_ = 0;
};

}  // namespace qv::metrics
