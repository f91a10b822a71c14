#pragma once
// The HTTP endpoint Prometheus scrapes: GET /metrics answers the latest instant's exposition
// text; every other path is not found. Served by cpp-httplib on a thread of its own.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace httplib {
class Server;
}

namespace qv::metrics {

struct ListenAddress {
  std::string host = "127.0.0.1";  // loopback unless the user names an address
  int port = 0;
};

// Reads "PORT", ":PORT", "ADDRESS:PORT" or "[IPV6]:PORT"; `problem` says what is wrong.
std::optional<ListenAddress> parse_listen_address(std::string_view text, std::string& problem);

class Endpoint {
 public:
  // The exposition text of the latest instant, or nothing before the first one (answered 503).
  // Called on the server's thread.
  using Source = std::function<std::optional<std::string>()>;
  explicit Endpoint(Source source);
  ~Endpoint();
  Endpoint(const Endpoint&) = delete;
  Endpoint& operator=(const Endpoint&) = delete;

  // Binds the address and serves until stop(); false, with the reason, when it cannot bind.
  // Port 0 takes a free port (see port()).
  bool start(const ListenAddress& address, std::string& problem);
  int port() const { return port_; }
  void stop();

 private:
  Source source_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
};

}  // namespace qv::metrics
