#include "metrics/endpoint.hpp"

#include <httplib.h>

#include "metrics/exposition.hpp"

namespace qv::metrics {

std::optional<ListenAddress> parse_listen_address(std::string_view text, std::string& problem) {
  ListenAddress address;
  std::string_view port = text;
  if (auto colon = text.rfind(':'); colon != std::string_view::npos) {
    std::string_view host = text.substr(0, colon);
    port = text.substr(colon + 1);
    if (host.starts_with('[') && host.ends_with(']')) {
      host = host.substr(1, host.size() - 2);
    } else if (host.find(':') != std::string_view::npos) {
      problem = "an IPv6 address is written in brackets: [ADDRESS]:PORT";
      return std::nullopt;
    }
    if (!host.empty()) address.host = std::string(host);
  }
  int value = 0;
  bool digits = !port.empty() && port.size() <= 5;
  for (char c : port) {
    if (c < '0' || c > '9') digits = false;
    if (digits) value = value * 10 + (c - '0');
  }
  if (!digits || value < 1 || value > 65535) {
    problem = "the port \"" + std::string(port) + "\" is not a number from 1 to 65535";
    return std::nullopt;
  }
  address.port = value;
  return address;
}

Endpoint::Endpoint(Source source) : source_(std::move(source)) {}

Endpoint::~Endpoint() {
  stop();
}

bool Endpoint::start(const ListenAddress& address, std::string& problem) {
  server_ = std::make_unique<httplib::Server>();
  // Scrapes come one at a time, seconds apart: one thread answers them.
  server_->new_task_queue = [] { return new httplib::ThreadPool(1); };
  server_->Get("/metrics", [this](const httplib::Request&, httplib::Response& response) {
    std::optional<std::string> text = source_();
    if (!text) {
      response.status = 503;
      response.set_content("no sample yet: the first comes within seconds\n", "text/plain");
      return;
    }
    response.set_content(std::move(*text), kContentType);
  });
  // cpp-httplib's default socket options add SO_REUSEPORT, with which a second endpoint on a
  // taken port binds without an error and shares the scrapes. Only SO_REUSEADDR is wanted: a
  // restarted recorder can listen again at once, and a taken port is refused.
  server_->set_socket_options([](socket_t sock) {
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  if (address.port == 0) {
    port_ = server_->bind_to_any_port(address.host);
  } else if (server_->bind_to_port(address.host.c_str(), address.port)) {
    port_ = address.port;
  } else {
    port_ = -1;
  }
  if (port_ <= 0) {
    problem = "cannot listen on " + address.host + ":" + std::to_string(address.port) +
              " (the address is not this machine's, or the port is taken)";
    server_.reset();
    return false;
  }
  thread_ = std::thread([server = server_.get()] { server->listen_after_bind(); });
  return true;
}

void Endpoint::stop() {
  if (server_) server_->stop();
  if (thread_.joinable()) thread_.join();
  server_.reset();
}

}  // namespace qv::metrics
