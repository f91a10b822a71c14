#include "metrics/endpoint.hpp"

#include <httplib.h>
#include <netdb.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "metrics/deadline_stream.hpp"
#include "metrics/exposition.hpp"

namespace qv::metrics {

namespace {

using Clock = std::chrono::steady_clock;

// A client that keeps one connection open is served this many requests on it, then it is closed
// (a client that reconnects has its place taken in turn).
constexpr size_t kRequestsPerConnection = 100;
// The largest request body read (the endpoint takes none): a longer one is refused at once.
constexpr size_t kMaxBody = 4096;
// After the process runs out of descriptors, accepting waits this long before it tries again.
constexpr int kAcceptPauseMs = 100;

// cpp-httplib's server used only to read a request and write its answer on a stream the endpoint
// gives it: its own listening and scheduling are not used.
class Handlers : public httplib::Server {
 public:
  using httplib::Server::process_request;
};

struct Connection {
  int fd = -1;
  size_t served = 0;             // requests answered on it
  Clock::time_point deadline{};  // while idle: when it is closed
};

// The listening socket on the address, non-blocking; -1 when it cannot be bound.
int listen_on(const ListenAddress& address) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE;
  addrinfo* found = nullptr;
  const std::string port = std::to_string(address.port);
  if (::getaddrinfo(address.host.c_str(), port.c_str(), &hints, &found) != 0) return -1;
  int fd = -1;
  for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
    fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
    if (fd < 0) continue;
    // SO_REUSEADDR lets a restarted recorder listen again at once. SO_REUSEPORT is not set: with
    // it, a second endpoint on a taken port would bind without an error and share the scrapes.
    int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (a->ai_family == AF_INET6) {
      int no = 0;
      ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &no, sizeof no);
    }
    if (::bind(fd, a->ai_addr, a->ai_addrlen) != 0 || ::listen(fd, SOMAXCONN) != 0) {
      ::close(fd);
      fd = -1;
    }
  }
  ::freeaddrinfo(found);
  return fd;
}

int bound_port(int fd) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return -1;
  if (address.ss_family == AF_INET) {
    return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
  }
  return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
}

void signal_event(int fd) {
  const uint64_t one = 1;
  [[maybe_unused]] auto written = ::write(fd, &one, sizeof one);
}

}  // namespace

struct Endpoint::State {
  EndpointLimits limits;
  Handlers handlers;
  int listen_fd = -1;
  int stop_fd = -1;  // readable once the endpoint stops
  int wake_fd = -1;  // readable when a worker hands a connection back to the watcher
  std::atomic<size_t> open = 0;

  std::deque<Connection> idle;  // the watcher's: waiting for a request, oldest first
  Clock::time_point accept_paused_until{};

  std::mutex mutex;  // guards the fields below
  std::condition_variable wake_workers;
  std::deque<Connection> ready;      // a request has started to arrive
  std::vector<Connection> returned;  // answered, waiting for the next request
  bool stopping = false;

  std::thread watcher;
  std::vector<std::thread> workers;

  void close_connection(const Connection& c) {
    ::close(c.fd);
    --open;
  }

  void dispatch(const Connection& c) {
    {
      std::lock_guard guard(mutex);
      if (ready.size() < limits.queue) {
        ready.push_back(c);
        wake_workers.notify_one();
        return;
      }
    }
    close_connection(c);
  }

  // Makes room for one more connection: the oldest idle one goes. False when none is idle.
  bool close_oldest_idle() {
    if (idle.empty()) return false;
    close_connection(idle.front());
    idle.pop_front();
    return true;
  }

  void accept_waiting(Clock::time_point now) {
    // A bounded round, so that the idle connections are looked at again between floods.
    for (int round = 0; round < 256; ++round) {
      const int fd = ::accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (fd < 0) {
        if (errno == EINTR || errno == ECONNABORTED) continue;
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
          if (close_oldest_idle()) continue;
          accept_paused_until = now + std::chrono::milliseconds(kAcceptPauseMs);
        }
        return;  // nothing more waiting
      }
      if (open >= limits.connections && !close_oldest_idle()) {
        ::close(fd);  // every connection held is being answered: this one does not fit
        continue;
      }
      ++open;
      idle.push_back({fd, 0, now + limits.idle});
    }
  }

  void watch() {
    std::vector<pollfd> fds;
    while (true) {
      const Clock::time_point now = Clock::now();
      {
        std::lock_guard guard(mutex);
        for (Connection& c : returned) {
          c.deadline = now + limits.idle;
          idle.push_back(c);
        }
        returned.clear();
      }
      const bool accepting = now >= accept_paused_until;
      fds.clear();
      fds.push_back({stop_fd, POLLIN, 0});
      fds.push_back({wake_fd, POLLIN, 0});
      fds.push_back({listen_fd, static_cast<short>(accepting ? POLLIN : 0), 0});
      for (const Connection& c : idle) fds.push_back({c.fd, POLLIN, 0});
      // Idle connections are kept in the order of their deadlines: the first one is the next.
      Clock::time_point next = Clock::time_point::max();
      if (!idle.empty()) next = idle.front().deadline;
      if (!accepting) next = std::min(next, accept_paused_until);
      int timeout = -1;
      if (next != Clock::time_point::max()) {
        timeout = static_cast<int>(
            std::max<int64_t>(0, std::chrono::ceil<std::chrono::milliseconds>(next - now).count()));
      }
      if (::poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) return;
      if (fds[0].revents != 0) return;
      if (fds[1].revents != 0) {
        uint64_t count = 0;
        [[maybe_unused]] auto read = ::read(wake_fd, &count, sizeof count);
      }
      const Clock::time_point then = Clock::now();
      std::deque<Connection> still;
      for (size_t i = 0; i < idle.size(); ++i) {
        // Readable: a request starts, or the client has gone (the worker sees which).
        if (fds[3 + i].revents != 0) {
          dispatch(idle[i]);
        } else if (idle[i].deadline <= then) {
          close_connection(idle[i]);
        } else {
          still.push_back(idle[i]);
        }
      }
      idle.swap(still);
      if (fds[2].revents != 0) accept_waiting(then);
    }
  }

  // Answers one request; true when the connection stays open for the next.
  bool serve(Connection& c) {
    DeadlineStream stream(c.fd, stop_fd, limits.request, limits.response);
    const bool last = ++c.served >= kRequestsPerConnection;
    bool closed = false;
    const bool answered = handlers.process_request(stream, last, closed, {});
    // A request that ran out of time was answered 400 at best: its client is not waited for again.
    return answered && !closed && !last && !stream.expired();
  }

  void work() {
    while (true) {
      Connection c;
      {
        std::unique_lock lock(mutex);
        wake_workers.wait(lock, [this] { return stopping || !ready.empty(); });
        if (stopping) return;
        c = ready.front();
        ready.pop_front();
      }
      if (!serve(c)) {
        close_connection(c);
        continue;
      }
      {
        std::lock_guard guard(mutex);
        returned.push_back(c);
      }
      signal_event(wake_fd);
    }
  }
};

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

Endpoint::Endpoint(Source source, EndpointLimits limits)
    : source_(std::move(source)), limits_(limits) {}

Endpoint::~Endpoint() {
  stop();
}

bool Endpoint::start(const ListenAddress& address, std::string& problem) {
  stop();
  const int fd = listen_on(address);
  port_ = fd < 0 ? -1 : bound_port(fd);
  if (port_ <= 0) {
    if (fd >= 0) ::close(fd);
    problem = "cannot listen on " + address.host + ":" + std::to_string(address.port) +
              " (the address is not this machine's, or the port is taken)";
    return false;
  }
  state_ = std::make_unique<State>();
  State& state = *state_;
  state.limits = limits_;
  state.listen_fd = fd;
  state.stop_fd = ::eventfd(0, EFD_CLOEXEC);
  state.wake_fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  state.handlers.set_keep_alive_timeout(
      std::chrono::duration_cast<std::chrono::seconds>(limits_.idle).count());
  state.handlers.set_keep_alive_max_count(kRequestsPerConnection);
  state.handlers.set_payload_max_length(kMaxBody);
  state.handlers.Get("/metrics", [this](const httplib::Request&, httplib::Response& response) {
    std::optional<std::string> text = source_();
    if (!text) {
      response.status = 503;
      response.set_content("no sample yet: the first comes within seconds\n", "text/plain");
      return;
    }
    response.set_content(std::move(*text), kContentType);
  });
  state.watcher = std::thread([&state] { state.watch(); });
  for (size_t i = 0; i < std::max<size_t>(1, limits_.workers); ++i) {
    state.workers.emplace_back([&state] { state.work(); });
  }
  return true;
}

void Endpoint::stop() {
  if (!state_) return;
  State& state = *state_;
  {
    std::lock_guard guard(state.mutex);
    state.stopping = true;
  }
  state.wake_workers.notify_all();
  signal_event(state.stop_fd);
  state.watcher.join();
  for (auto& worker : state.workers) worker.join();
  for (const auto& c : state.idle) ::close(c.fd);
  for (const auto& c : state.ready) ::close(c.fd);
  for (const auto& c : state.returned) ::close(c.fd);
  for (int fd : {state.listen_fd, state.stop_fd, state.wake_fd}) ::close(fd);
  state_.reset();
}

}  // namespace qv::metrics
