/*
 * Runs the serving loop. serve reads request bytes and LineSplitter cuts them into lines.
 * ServeSession gives each line two dispatcher identifiers and files the request's own id under the
 * even one. When the dispatcher replies, it writes the answer line under that id. in_flight_ and
 * next_ are shared between the reading thread and pool threads under mutex_, and idle_ lets the
 * end of input wait for the last answer.
 */
#include "remote/serve.hpp"

#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "remote/line_splitter.hpp"
#include "remote/serve_protocol.hpp"

namespace qv::remote {

// dispatcher_ is the last member, so write_line_, mutex_ and in_flight_ exist before the
// dispatcher can call on_reply.
ServeSession::ServeSession(const CommandTable& table, CommandEnv env, LineWriter write_line)
    : write_line_(std::move(write_line)),
      dispatcher_(table, std::move(env),
                  [this](uint32_t id, std::string text) { on_reply(id, std::move(text)); }) {}

void ServeSession::greet(std::string_view program_version) {
  write_line_(hello_line(program_version));
}

void ServeSession::handle_line(std::string_view line) {
  // Blank and overlong lines are counted too, so the numbers in problem lines match the input's
  // lines.
  ++line_number_;
  if (line.find_first_not_of(" \t\r") == std::string_view::npos) return;
  std::string problem;
  auto request = read_request(line, problem);
  if (!request) {
    write_line_(unanswerable_line("line " + std::to_string(line_number_) + ": " + problem));
    return;
  }
  uint32_t base = 0;
  {
    // The request is registered before handle because an inline command replies inside that call.
    // The lock is released first because on_reply takes the same mutex.
    std::lock_guard lock(mutex_);
    base = next_;
    next_ += 2;
    in_flight_.emplace(base, request->id);
  }
  request->message.callback = base;
  request->message.error = base + 1;
  // The dispatcher answers every message exactly once, inline or later.
  dispatcher_.handle(std::move(request->message));
}

void ServeSession::handle_overlong() {
  ++line_number_;
  write_line_(unanswerable_line("line " + std::to_string(line_number_) + ": longer than " +
                                std::to_string(kMaxRequestLine) + " bytes, skipped"));
}

void ServeSession::on_reply(uint32_t dispatcher_id, std::string json_text) {
  // Clearing the low bit maps both sides to the registered id: 6 and 7 both give 6, and only 6
  // means success.
  const uint32_t base = dispatcher_id & ~1u;
  uint64_t id = 0;
  {
    std::lock_guard lock(mutex_);
    auto it = in_flight_.find(base);
    if (it == in_flight_.end()) return;  // cannot happen: one reply per message
    id = it->second;
  }
  // Written outside the lock, so a slow write does not hold up new registrations or other replies.
  write_line_(answer_line(id, dispatcher_id == base, std::move(json_text)));
  // Counted as answered only once written, so wait_idle never returns before the last line.
  std::lock_guard lock(mutex_);
  in_flight_.erase(base);
  if (in_flight_.empty()) idle_.notify_all();
}

void ServeSession::wait_idle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return in_flight_.empty(); });
}

namespace {

// Writes the whole buffer; false when the reader has gone.
bool write_all(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

int serve(int in_fd, int out_fd, const CommandTable& table, const SysRoot& root,
          asio::thread_pool& pool, std::string_view program_version) {
  std::mutex write_mutex;
  std::atomic<bool> broken = false;
  ServeSession session(table, {root, pool.get_executor()}, [&](std::string line) {
    line.push_back('\n');
    std::lock_guard lock(write_mutex);
    if (!broken && !write_all(out_fd, line)) broken = true;
  });
  session.greet(program_version);
  LineSplitter splitter(
      kMaxRequestLine, [&](std::string_view line) { session.handle_line(line); },
      [&] { session.handle_overlong(); });
  char buffer[64 * 1024];
  // Once a write has failed, reading stops. Requests still running finish and are still counted
  // down, but the writer drops their lines.
  while (!broken) {
    ssize_t n = ::read(in_fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the end of the input, or the input gone
    splitter.feed(std::string_view(buffer, static_cast<size_t>(n)));
  }
  splitter.finish();
  session.wait_idle();
  // Nothing runs on the pool any more that could reach the session.
  pool.join();
  return broken ? 1 : 0;
}

}  // namespace qv::remote
