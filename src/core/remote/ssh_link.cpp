#include "remote/ssh_link.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <asio/posix/stream_descriptor.hpp>
#include <asio/post.hpp>
#include <asio/write.hpp>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iostream>
#include <optional>

#include "remote/line_splitter.hpp"
#include "remote/serve_protocol.hpp"
#include "system/child_process.hpp"
#include "system/json_write.hpp"

namespace qv::remote {

namespace {

// The longest answer line taken: far beyond the largest process table.
constexpr size_t kMaxAnswerLine = size_t{256} << 20;
// Commands sent while a try is under way wait for its hello, up to this many.
constexpr size_t kMaxWaiting = 256;
// Lines before the hello that are not one (a remote shell's start-up files may print some).
constexpr int kMaxNoiseLines = 50;
// What is kept of standard error for the window's message.
constexpr size_t kErrorTail = 4096;

std::string error_json(const std::string& text) {
  return to_json_text(Json(text));
}

// The commands that signal a process.
bool is_signal(const Message& m) {
  return m.cmd == "kill_process" || m.cmd == "signal_process";
}

}  // namespace

std::chrono::milliseconds greeting_limit_from_env() {
  const char* text = std::getenv("QUORVANE_SSH_GREETING_MS");
  if (!text || !*text) return kGreetingLimit;
  char* end = nullptr;
  const long long ms = std::strtoll(text, &end, 10);
  if (*end != '\0' || ms <= 0) return kGreetingLimit;
  return std::chrono::milliseconds(ms);
}

struct SshLink::Connection {
  Connection(const asio::strand<asio::any_io_executor>& strand, const Child& started)
      : child(started),
        in(strand, started.in),
        out(strand, started.out),
        err(strand, started.err),
        reap_timer(strand),
        greeting_timer(strand) {}
  Child child;  // its descriptors belong to the three streams below
  asio::posix::stream_descriptor in, out, err;
  asio::steady_timer reap_timer;
  asio::steady_timer greeting_timer;  // from ssh's start to the hello
  std::unique_ptr<LineSplitter> splitter;
  std::array<char, 64 * 1024> out_buffer;
  std::array<char, 4096> err_buffer;
  std::string err_tail;
  std::deque<std::string> writes;
  bool writing = false;
  bool greeted = false;
  bool ending = false;
  bool err_reading = false;       // a read of ssh's error output is under way
  bool processes_listed = false;  // a get_processes answer has come back on this connection
  bool finishing = false;         // ssh has exited; waiting for that read to come back
  int exit_status = -1;
  int noise_lines = 0;
  std::string last_noise;
  LinkProblem refused = LinkProblem::None;  // set when this side ended it (skew, not ours)
  std::string refused_detail;
};

std::shared_ptr<SshLink> SshLink::start(asio::any_io_executor executor,
                                        std::vector<std::string> command, std::string name,
                                        ReplySink sink, std::chrono::milliseconds greeting_limit) {
  // A write to a child that has gone must fail with EPIPE, not end the program.
  ::signal(SIGPIPE, SIG_IGN);
  std::shared_ptr<SshLink> link(new SshLink(std::move(executor), std::move(command),
                                            std::move(name), std::move(sink), greeting_limit));
  asio::post(link->strand_, [link] { link->connect(); });
  return link;
}

SshLink::SshLink(asio::any_io_executor executor, std::vector<std::string> command, std::string name,
                 ReplySink sink, std::chrono::milliseconds greeting_limit)
    : strand_(asio::make_strand(executor)),
      retry_timer_(strand_),
      command_(std::move(command)),
      name_(std::move(name)),
      sink_(std::move(sink)),
      greeting_limit_(greeting_limit) {}

SshLink::~SshLink() = default;

SshLink::Status SshLink::status() const {
  std::lock_guard lock(status_mutex_);
  return status_;
}

void SshLink::set_status(const Status& status) {
  std::lock_guard lock(status_mutex_);
  status_ = status;
}

void SshLink::handle(Message message) {
  asio::post(strand_, [self = shared_from_this(), m = std::move(message)]() mutable {
    self->send(std::move(m));
  });
}

void SshLink::stop() {
  asio::post(strand_, [self = shared_from_this()] {
    self->stopped_ = true;
    self->retry_timer_.cancel();
    if (self->current_ && !self->current_->ending) signal_child(self->current_->child, SIGTERM);
    self->fail_all("the connection to " + self->name_ + " was closed");
  });
}

void SshLink::end_now() {
  std::lock_guard lock(child_mutex_);
  ended_ = true;
  if (running_ > 0) ::kill(running_, SIGTERM);
}

void SshLink::connect() {
  if (stopped_) return;
  {
    std::lock_guard lock(child_mutex_);
    if (ended_) return;
  }
  Status status = this->status();
  status.state = State::Connecting;
  set_status(status);
  std::string problem;
  std::optional<Child> spawned;
  {
    std::lock_guard lock(child_mutex_);
    if (ended_) return;
    // ssh in the window's own process group: it may ask for a password on the terminal.
    spawned = spawn_child(command_, {.pipe_in = true, .pipe_out = true, .pipe_err = true}, problem);
    if (spawned) running_ = spawned->pid;
  }
  if (!spawned) {
    status.state = State::Waiting;
    status.problem = LinkProblem::Unreachable;
    status.detail = problem;
    set_status(status);
    fail_all("could not connect to " + name_ + ": " + problem);
    retry_timer_.expires_after(backoff_delay(failures_++));
    retry_timer_.async_wait([self = shared_from_this()](std::error_code ec) {
      if (!ec) self->connect();
    });
    return;
  }
  auto c = std::make_shared<Connection>(strand_, *spawned);
  Connection* raw = c.get();
  c->splitter = std::make_unique<LineSplitter>(
      kMaxAnswerLine, [this, raw](std::string_view line) { on_line(*raw, line); },
      [this, raw] { refuse(*raw, LinkProblem::Version, "an answer line too long to read"); });
  current_ = c;
  read_output(c);
  read_errors(c);
  c->greeting_timer.expires_after(greeting_limit_);
  c->greeting_timer.async_wait([self = shared_from_this(), c](std::error_code ec) {
    if (!ec) self->greeting_overdue(*c);
  });
}

// ssh has run for the whole greeting limit without a hello: it waits for an answer that no one
// in this window can give (a password, a passphrase, a host key to accept), or the login never
// ran the command. Ended, and reported in ssh's last words when it wrote some.
void SshLink::greeting_overdue(Connection& c) {
  if (c.greeted || c.ending) return;
  LinkProblem problem = classify_end(false, -1, c.err_tail);
  if (problem != LinkProblem::HostKey && problem != LinkProblem::HostKeyChanged &&
      problem != LinkProblem::AuthRefused) {
    problem = LinkProblem::NoGreeting;
  }
  std::string detail = end_words(problem, c.err_tail);
  if (detail.empty()) {
    detail = "no answer from quorvane-call --serve on " + name_ + " within " +
             std::to_string((greeting_limit_.count() + 999) / 1000) + " s";
  }
  refuse(c, problem, std::move(detail));
}

void SshLink::read_output(std::shared_ptr<Connection> c) {
  c->out.async_read_some(asio::buffer(c->out_buffer),
                         [self = shared_from_this(), c](std::error_code ec, size_t n) {
                           if (n > 0 && !c->ending)
                             c->splitter->feed(std::string_view(c->out_buffer.data(), n));
                           if (ec) {
                             self->end_connection(c);
                             return;
                           }
                           self->read_output(c);
                         });
}

void SshLink::read_errors(std::shared_ptr<Connection> c) {
  c->err_reading = true;
  c->err.async_read_some(asio::buffer(c->err_buffer),
                         [self = shared_from_this(), c](std::error_code ec, size_t n) {
                           c->err_reading = false;
                           c->err_tail.append(c->err_buffer.data(), n);
                           if (c->err_tail.size() > kErrorTail)
                             c->err_tail.erase(0, c->err_tail.size() - kErrorTail);
                           if (c->finishing) {
                             self->report_end(c);
                           } else if (!ec) {
                             self->read_errors(c);
                           }
                         });
}

void SshLink::refuse(Connection& c, LinkProblem problem, std::string detail) {
  if (c.refused != LinkProblem::None) return;
  c.refused = problem;
  c.refused_detail = std::move(detail);
  signal_child(c.child, SIGTERM);
}

void SshLink::on_line(Connection& c, std::string_view line) {
  if (c.refused != LinkProblem::None) return;
  if (!c.greeted) {
    const Hello hello = read_hello(line);
    if (hello.kind == Hello::Kind::Skew) {
      refuse(
          c, LinkProblem::Version,
          "quorvane-call on " + name_ + " speaks protocol version " +
              std::to_string(hello.protocol) +
              (hello.program_version.empty() ? "" : " (quorvane " + hello.program_version + ")") +
              "; this window speaks version " + std::to_string(kServeProtocolVersion));
      return;
    }
    if (hello.kind == Hello::Kind::NotHello) {
      c.last_noise = std::string(line.substr(0, 200));
      if (++c.noise_lines > kMaxNoiseLines) {
        refuse(c, LinkProblem::Version,
               name_ + " did not answer as quorvane-call --serve: " + c.last_noise);
      }
      return;
    }
    c.greeted = true;
    c.greeting_timer.cancel();
    failures_ = 0;
    Status status = this->status();
    status.state = State::Connected;
    status.ever_connected = true;
    status.problem = LinkProblem::None;
    status.detail.clear();
    status.remote_version = hello.program_version;
    set_status(status);
    std::vector<Message> waiting = std::move(waiting_);
    waiting_.clear();
    for (Message& m : waiting) send(std::move(m));
    return;
  }
  auto answer = read_answer(line);
  if (!answer) {
    std::cerr << "quorvane: an answer from " << name_ << " that cannot be read was dropped\n";
    return;
  }
  if (!answer->id) {
    std::cerr << "quorvane: " << name_ << " refused a request: " << answer->value << '\n';
    return;
  }
  auto it = in_flight_.find(*answer->id);
  if (it == in_flight_.end()) return;  // answered already, when a connection was lost
  Pending pending = std::move(it->second);
  in_flight_.erase(it);
  if (pending.process_list && answer->ok) c.processes_listed = true;
  deliver(pending, answer->ok, std::move(answer->value));
}

void SshLink::deliver(Pending& pending, bool ok, std::string json_text) {
  if (pending.answered) {
    pending.answered(ok, std::move(json_text));
  } else {
    sink_(ok ? pending.ok_id : pending.error_id, std::move(json_text));
  }
}

void SshLink::call(Message message, Answered answered) {
  asio::post(strand_, [self = shared_from_this(), m = std::move(message),
                       answered = std::move(answered)]() mutable {
    const auto& c = self->current_;
    if (self->stopped_ || !c || c->ending || !c->greeted) {
      answered(false, error_json("not connected to " + self->name_));
      return;
    }
    self->write_request(m, {0, 0, std::move(answered)});
  });
}

void SshLink::write_request(const Message& m, Pending pending) {
  const uint64_t id = next_id_++;
  in_flight_.emplace(id, std::move(pending));
  current_->writes.push_back(request_line(id, m) + '\n');
  write_next(current_);
}

void SshLink::send(Message m) {
  const auto& c = current_;
  if (stopped_ || !c || c->ending || !c->greeted) {
    // A signal is not kept for later: by then the user may see, and mean, another process.
    if (!stopped_ && c && !c->ending && !is_signal(m) && waiting_.size() < kMaxWaiting) {
      waiting_.push_back(std::move(m));  // the try under way may still greet
      return;
    }
    sink_(m.error, error_json("not connected to " + name_));
    return;
  }
  if (is_signal(m) && !c->processes_listed) {
    sink_(m.error, error_json("the processes of " + name_ +
                              " are not known on this connection yet: wait for the next refresh"));
    return;
  }
  write_request(m, {m.callback, m.error, {}, m.cmd == "get_processes"});
}

void SshLink::write_next(const std::shared_ptr<Connection>& c) {
  if (c->writing || c->writes.empty() || c->ending) return;
  c->writing = true;
  asio::async_write(c->in, asio::buffer(c->writes.front()),
                    [self = shared_from_this(), c](std::error_code ec, size_t) {
                      c->writing = false;
                      if (ec) return;  // the far end has gone; the output's end says so
                      c->writes.pop_front();
                      self->write_next(c);
                    });
}

void SshLink::end_connection(std::shared_ptr<Connection> c) {
  if (c->ending) return;
  c->ending = true;
  std::error_code ignored;
  c->in.close(ignored);  // ssh ends when its input ends, and so does the serving side
  reap(std::move(c), 0);
}

// Waits for ssh to exit without blocking the strand: it exits soon after its output ends.
void SshLink::reap(std::shared_ptr<Connection> c, int tries) {
  if (const std::optional<int> exit_status = reap_if_ended(c->child)) {
    finish(c, *exit_status);
    return;
  }
  if (tries == 100) signal_child(c->child, SIGKILL);  // 2 s after its output ended
  c->reap_timer.expires_after(std::chrono::milliseconds(20));
  c->reap_timer.async_wait(
      [self = shared_from_this(), c, tries](std::error_code) { self->reap(c, tries + 1); });
}

void SshLink::finish(const std::shared_ptr<Connection>& c, int exit_status) {
  {
    std::lock_guard lock(child_mutex_);
    if (running_ == c->child.pid) running_ = -1;
  }
  c->greeting_timer.cancel();
  c->exit_status = exit_status;
  c->finishing = true;
  if (c->err_reading) {
    // The read under way may already hold ssh's last words; its handler reports the end.
    std::error_code ignored;
    c->err.cancel(ignored);
    return;
  }
  report_end(c);
}

void SshLink::report_end(const std::shared_ptr<Connection>& c) {
  // What ssh wrote last is in the pipe by now; a process it left behind (a connection master)
  // may hold the pipe open, so the rest is read without waiting.
  std::error_code ignored;
  const int fd = c->err.native_handle();
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  for (ssize_t n; (n = ::read(fd, c->err_buffer.data(), c->err_buffer.size())) > 0;) {
    c->err_tail.append(c->err_buffer.data(), static_cast<size_t>(n));
  }
  c->out.close(ignored);
  c->err.close(ignored);
  if (c != current_) return;
  current_.reset();

  Status status = this->status();
  status.state = State::Waiting;
  status.problem = c->refused != LinkProblem::None
                       ? c->refused
                       : classify_end(c->greeted, c->exit_status, c->err_tail);
  status.detail =
      c->refused != LinkProblem::None ? c->refused_detail : end_words(status.problem, c->err_tail);
  if (status.detail.empty() && !c->last_noise.empty()) status.detail = c->last_noise;
  set_status(status);
  fail_all(
      (c->greeted ? "the connection to " + name_ + " was lost" : "could not connect to " + name_) +
      (status.detail.empty() ? "" : ": " + status.detail));
  if (stopped_) return;
  retry_timer_.expires_after(backoff_delay(failures_++));
  retry_timer_.async_wait([self = shared_from_this()](std::error_code ec) {
    if (!ec && !self->stopped_) self->connect();
  });
}

void SshLink::fail_all(const std::string& text) {
  const std::string error = error_json(text);
  for (auto& [id, pending] : in_flight_) deliver(pending, false, error);
  in_flight_.clear();
  for (Message& m : waiting_) sink_(m.error, error);
  waiting_.clear();
}

}  // namespace qv::remote
