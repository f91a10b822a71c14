#pragma once
// The window's end of the line protocol: runs a command line whose other end is
// `quorvane-call --serve` (ssh to the host), sends each data command as a request line, and hands
// each answer to the reply sink on the page's own identifiers. After a failure it answers the
// commands in flight with an error, and tries again with backoff until stopped. A try that has
// not greeted within the greeting limit (ssh waiting for a password or a host-key answer nobody
// can give, or a login that never runs the command) is ended and reported.
//
// Signals (kill_process, signal_process) are never held for a later connection: a signal the
// user asked for now is sent now or refused. On each connection they go through only once a
// process list has come back on it, so that a pid taken from an earlier connection's list (the
// far machine may have started anew in between) never reaches whatever holds it today.
#include <sys/types.h>

#include <asio/any_io_executor.hpp>
#include <asio/steady_timer.hpp>
#include <asio/strand.hpp>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "protocol/dispatcher.hpp"
#include "remote/link_problem.hpp"

namespace qv::remote {

// How long a try may take from ssh's start to the serving side's hello: ConnectTimeout (10 s)
// and a slow login fit in it.
inline constexpr std::chrono::milliseconds kGreetingLimit{20000};

// The greeting limit: $QUORVANE_SSH_GREETING_MS when it is a positive whole number of
// milliseconds (the tests shorten it), else kGreetingLimit.
std::chrono::milliseconds greeting_limit_from_env();

class SshLink : public std::enable_shared_from_this<SshLink> {
 public:
  enum class State {
    Connecting,  // a try is under way: commands wait for its hello
    Connected,   // the hello arrived: commands go through
    Waiting,     // the last try failed: commands are refused until the next one
  };
  struct Status {
    State state = State::Connecting;
    bool ever_connected = false;
    LinkProblem problem = LinkProblem::None;  // of the last failure, until the next hello
    std::string detail;                       // its words (ssh's last error line, the skew)
    std::string remote_version;               // the serving program's, once greeted
  };

  // `command` runs with the program's environment; `name` names the far end in error texts.
  // The first try starts at once.
  static std::shared_ptr<SshLink> start(asio::any_io_executor executor,
                                        std::vector<std::string> command, std::string name,
                                        ReplySink sink,
                                        std::chrono::milliseconds greeting_limit = kGreetingLimit);
  ~SshLink();

  // Sends one page message. Answered exactly once through the sink: by the far end, or with an
  // error text when there is no connection or it is lost first. A message sent while a try is
  // under way waits for its hello, except a signal, which is refused at once.
  void handle(Message message);
  // How a request of the window's own is answered: whether the far end answered on the success
  // side, and the answer's JSON text (an error text when there is no connection or it is lost).
  using Answered = std::function<void(bool ok, std::string json_text)>;
  // Sends one request of the window's own (not the page's); `answered` runs once, on the
  // link's strand. Refused at once when not connected: it never waits for a try under way.
  void call(Message message, Answered answered);
  Status status() const;
  // Ends the connection and every later try; commands in flight are answered with an error.
  void stop();
  // For the program's end, from any thread, when the executor may no longer run: sends ssh
  // SIGTERM now and starts no other try. Nothing is answered.
  void end_now();

 private:
  struct Connection;
  SshLink(asio::any_io_executor executor, std::vector<std::string> command, std::string name,
          ReplySink sink, std::chrono::milliseconds greeting_limit);
  void connect();
  void greeting_overdue(Connection& c);
  void read_output(std::shared_ptr<Connection> c);
  void read_errors(std::shared_ptr<Connection> c);
  void on_line(Connection& c, std::string_view line);
  void refuse(Connection& c, LinkProblem problem, std::string detail);
  // Who is waiting for an answer: the page (its two reply identifiers) or the window.
  struct Pending {
    uint32_t ok_id = 0;
    uint32_t error_id = 0;
    Answered answered;
    bool process_list = false;  // a get_processes request: its answer makes signals possible
  };
  void send(Message message);
  void write_request(const Message& m, Pending pending);
  void deliver(Pending& pending, bool ok, std::string json_text);
  void write_next(const std::shared_ptr<Connection>& c);
  void end_connection(std::shared_ptr<Connection> c);
  void reap(std::shared_ptr<Connection> c, int tries);
  void finish(const std::shared_ptr<Connection>& c, int exit_status);
  void report_end(const std::shared_ptr<Connection>& c);
  void fail_all(const std::string& text);
  void set_status(const Status& status);

  asio::strand<asio::any_io_executor> strand_;
  asio::steady_timer retry_timer_;
  std::vector<std::string> command_;
  std::string name_;
  ReplySink sink_;
  std::chrono::milliseconds greeting_limit_;

  // Touched only on the strand.
  std::shared_ptr<Connection> current_;
  std::unordered_map<uint64_t, Pending> in_flight_;
  std::vector<Message> waiting_;  // sent while connecting, before the hello
  uint64_t next_id_ = 1;
  unsigned failures_ = 0;  // in a row, for the backoff
  bool stopped_ = false;

  mutable std::mutex status_mutex_;
  Status status_;

  // The running ssh, for end_now: set when it starts and cleared once it is reaped.
  std::mutex child_mutex_;
  pid_t running_ = -1;
  bool ended_ = false;
};

}  // namespace qv::remote
