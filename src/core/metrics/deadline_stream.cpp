/*
 * Gives cpp-httplib a socket whose reads and writes wait against deadlines instead of per-call
 * timeouts. Reads share one deadline fixed at construction; writes share one fixed the first time
 * writability is checked. Every wait polls the connection together with the stop descriptor, and a
 * timeout or a stop sets `expired_` so the caller can drop the connection.
 */
#include "metrics/deadline_stream.hpp"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

namespace qv::metrics {

namespace {

// The address and port of a socket address, as httplib's own stream gives them.
void address_of(const sockaddr_storage& address, std::string& ip, int& port) {
  // Zero-filled, so an unknown family leaves `ip` empty and `port` unchanged.
  char text[INET6_ADDRSTRLEN] = {};
  if (address.ss_family == AF_INET) {
    const auto& in = reinterpret_cast<const sockaddr_in&>(address);
    ::inet_ntop(AF_INET, &in.sin_addr, text, sizeof text);
    port = ntohs(in.sin_port);
  } else if (address.ss_family == AF_INET6) {
    const auto& in6 = reinterpret_cast<const sockaddr_in6&>(address);
    ::inet_ntop(AF_INET6, &in6.sin6_addr, text, sizeof text);
    port = ntohs(in6.sin6_port);
  }
  ip = text;
}

}  // namespace

DeadlineStream::DeadlineStream(int fd, int stop_fd, Clock::duration request,
                               Clock::duration response)
    : fd_(fd), stop_fd_(stop_fd), read_deadline_(Clock::now() + request), response_(response) {}

bool DeadlineStream::wait(short events, Clock::time_point deadline) const {
  while (true) {
    // Rounded up: 0.4 ms left becomes 1 ms of polling rather than 0, which would count as expired
    // early.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) {
      expired_ = true;
      return false;
    }
    pollfd fds[2] = {{fd_, events, 0}, {stop_fd_, POLLIN, 0}};
    const int ready = ::poll(fds, 2, static_cast<int>(left.count()));
    // A signal retries with the time left recomputed, so interruptions never extend the deadline.
    if (ready < 0 && errno == EINTR) continue;
    // Only a timeout or the stop marks the stream expired; a poll error just fails this wait.
    if (ready == 0 || fds[1].revents != 0) expired_ = true;
    if (ready <= 0 || fds[1].revents != 0) return false;
    // A hang-up or an error is readable: the read that follows reports it.
    return fds[0].revents != 0;
  }
}

DeadlineStream::Clock::time_point DeadlineStream::write_deadline() const {
  // Fixed by the first write, so a whole answer, however many writes it takes, must leave within
  // `response_`.
  if (!write_deadline_) write_deadline_ = Clock::now() + response_;
  return *write_deadline_;
}

bool DeadlineStream::is_readable() const {
  return wait(POLLIN, read_deadline_);
}

bool DeadlineStream::is_writable() const {
  return wait(POLLOUT, write_deadline());
}

ssize_t DeadlineStream::read(char* ptr, size_t size) {
  if (!is_readable()) return -1;
  ssize_t n;
  do {
    n = ::recv(fd_, ptr, size, 0);
  } while (n < 0 && errno == EINTR);
  return n;
}

ssize_t DeadlineStream::write(const char* ptr, size_t size) {
  if (!is_writable()) return -1;
  ssize_t n;
  do {
    // MSG_NOSIGNAL turns a vanished peer into an EPIPE error instead of a SIGPIPE.
    n = ::send(fd_, ptr, size, MSG_NOSIGNAL);
  } while (n < 0 && errno == EINTR);
  return n;
}

void DeadlineStream::get_remote_ip_and_port(std::string& ip, int& port) const {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (::getpeername(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    address_of(address, ip, port);
  }
}

void DeadlineStream::get_local_ip_and_port(std::string& ip, int& port) const {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    address_of(address, ip, port);
  }
}

}  // namespace qv::metrics
