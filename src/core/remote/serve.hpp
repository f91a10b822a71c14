#pragma once
// The serving side of the line protocol (`quorvane-call --serve`): each request line goes
// through the dispatcher with ids of its own; each reply goes out as one answer line carrying
// the request's id. Worker commands run on the pool side by side, so answers leave in
// completion order.
#include <asio/thread_pool.hpp>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "protocol/dispatcher.hpp"

namespace qv::remote {

class ServeSession {
 public:
  // `write_line` gets one whole line without its line feed; it is called from the reading thread
  // and from pool threads, and must write each line whole.
  using LineWriter = std::function<void(std::string line)>;
  ServeSession(const CommandTable& table, CommandEnv env, LineWriter write_line);
  ServeSession(const ServeSession&) = delete;
  ServeSession& operator=(const ServeSession&) = delete;

  // The hello line; written first, once.
  void greet(std::string_view program_version);
  // One request line (without its line feed). Empty lines are skipped.
  void handle_line(std::string_view line);
  // A line longer than the protocol allows was skipped.
  void handle_overlong();
  // Blocks until every request handled so far has been answered.
  void wait_idle();

 private:
  void on_reply(uint32_t dispatcher_id, std::string json_text);
  LineWriter write_line_;
  std::mutex mutex_;
  std::condition_variable idle_;
  // Requests in flight: the dispatcher's success id (even; the error id is one more) -> the
  // request's own id.
  std::unordered_map<uint32_t, uint64_t> in_flight_;
  uint32_t next_ = 0;
  uint64_t line_number_ = 0;
  Dispatcher dispatcher_;
};

// Serves requests read from `in_fd` until its end, writing answers to `out_fd`, with worker
// commands on `pool`; returns once every request has been answered and the pool has been joined:
// the exit status (0, or 1 when the output could not be written).
int serve(int in_fd, int out_fd, const CommandTable& table, const SysRoot& root,
          asio::thread_pool& pool, std::string_view program_version);

}  // namespace qv::remote
