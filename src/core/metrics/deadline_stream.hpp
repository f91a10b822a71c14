#pragma once
// One connection of the metrics endpoint as cpp-httplib reads and writes it, with deadlines
// rather than a timeout per read: a client that sends its request a byte at a time, or announces
// a body it never sends, loses the connection when the request's time is up. A wake descriptor
// (the endpoint's stop) ends every wait at once.
#include <httplib.h>

#include <chrono>
#include <optional>
#include <string>

namespace qv::metrics {

class DeadlineStream : public httplib::Stream {
 public:
  using Clock = std::chrono::steady_clock;
  // `request`: the time the whole request may take to arrive; `response`: the time its answer
  // may take to leave, counted from the first write.
  DeadlineStream(int fd, int stop_fd, Clock::duration request, Clock::duration response);

  bool is_readable() const override;
  bool is_writable() const override;
  ssize_t read(char* ptr, size_t size) override;
  ssize_t write(const char* ptr, size_t size) override;
  void get_remote_ip_and_port(std::string& ip, int& port) const override;
  void get_local_ip_and_port(std::string& ip, int& port) const override;
  socket_t socket() const override { return fd_; }

  // True once a wait ran out of time or was ended by the stop: the connection is not to be kept.
  bool expired() const { return expired_; }

 private:
  // Waits until the connection allows `events` or the deadline passes; false at the deadline, on
  // the stop, or on an error.
  bool wait(short events, Clock::time_point deadline) const;
  Clock::time_point write_deadline() const;

  int fd_;
  int stop_fd_;
  Clock::time_point read_deadline_;
  Clock::duration response_;
  mutable std::optional<Clock::time_point> write_deadline_;  // set by the first write
  mutable bool expired_ = false;
};

}  // namespace qv::metrics
