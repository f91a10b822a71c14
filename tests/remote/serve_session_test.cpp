// The serving side: answers carry the request's id and leave in completion order, lines that
// cannot be answered on an id get a clear error line, and the real quorvane-call --serve
// greets, answers and ends cleanly at the end of its input.
#include <gtest/gtest.h>

#include <asio/steady_timer.hpp>
#include <asio/thread_pool.hpp>
#include <asio/use_awaitable.hpp>
#include <chrono>
#include <fstream>
#include <mutex>
#include <vector>

#include "remote/serve.hpp"
#include "remote/serve_protocol.hpp"
#include "system/program_output.hpp"
#include "test_support.hpp"

namespace {

// Worker handler: waits the argument's number of milliseconds on the env's executor, then answers
// with that number.
asio::awaitable<qv::Outcome> wait_then_echo(qv::Json arg, qv::CommandEnv env) {
  asio::steady_timer timer(env.executor, std::chrono::milliseconds(arg.get<int>()));
  co_await timer.async_wait(asio::use_awaitable);
  co_return qv::Outcome::ok(arg);
}

// "now" answers at once with the string "now"; "wait" runs on the pool and takes its argument
// under configs.
qv::CommandTable small_table() {
  return {
      {"now",
       qv::Runs::Inline,
       "",
       [](const qv::Json&, const qv::CommandEnv&) { return qv::Outcome::ok("now"); },
       {}},
      {"wait", qv::Runs::Worker, "configs", {}, wait_then_echo},
  };
}

// Output lines come from the test thread and from pool threads, so add holds the mutex.
struct Lines {
  std::mutex m;
  std::vector<std::string> all;
  void add(std::string line) {
    std::lock_guard lock(m);
    all.push_back(std::move(line));
  }
};

TEST(ServeSession, AnswersCarryTheirIdsInCompletionOrder) {
  asio::thread_pool pool(2);
  Lines out;
  {
    qv::remote::ServeSession session(small_table(), {qv::SysRoot("/"), pool.get_executor()},
                                     [&](std::string l) { out.add(std::move(l)); });
    // The hello carries protocol 1, the program name and the version passed here.
    session.greet("9.9.9");
    session.handle_line(R"({"id":1,"cmd":"wait","configs":300})");
    session.handle_line(R"({"id":2,"cmd":"wait","configs":100})");
    session.handle_line(R"({"id":3,"cmd":"now"})");
    // With no configs key, the request is refused at once, before any worker runs.
    session.handle_line(R"({"id":4,"cmd":"wait"})");
    session.handle_line(R"({"id":5,"cmd":"nope","callback":1,"error":1})");
    // Returns once the worker answers for ids 1 and 2 have been written.
    session.wait_idle();
  }
  pool.join();
  // Hello plus one line per request: refusals and inline answers in arrival order (3, 4, 5), then
  // worker answers as they finish, 100 ms (id 2) before 300 ms (id 1).
  ASSERT_EQ(out.all.size(), 6u);
  EXPECT_EQ(out.all[0], R"({"quorvane_serve":1,"program":"quorvane-call","version":"9.9.9"})");
  // The inline command and the refused ones answer at once, the short wait before the long one.
  EXPECT_EQ(out.all[1], R"({"id":3,"ok":"now"})");
  EXPECT_EQ(
      out.all[2],
      R"({"id":4,"error":"invalid args `configs` for command `wait`: command wait missing required key configs"})");
  // Page identifiers sent along are not the protocol's: the answer still goes to id 5.
  EXPECT_EQ(out.all[3], R"({"id":5,"error":"command nope not found"})");
  EXPECT_EQ(out.all[4], R"({"id":2,"ok":100})");
  EXPECT_EQ(out.all[5], R"({"id":1,"ok":300})");
}

TEST(ServeSession, MalformedLinesGetAnErrorNamingTheLine) {
  asio::thread_pool pool(1);
  Lines out;
  {
    qv::remote::ServeSession session(small_table(), {qv::SysRoot("/"), pool.get_executor()},
                                     [&](std::string l) { out.add(std::move(l)); });
    for (const char* line : {"hello?", "", "  ", R"([1,2])", R"({"cmd":"now"})",
                             R"({"id":"x","cmd":"now"})", "\xff\xfe", R"({"id":9,"cmd":"now"})"}) {
      session.handle_line(line);
    }
    // Stands for the ninth line; its error names the 1048576-byte limit.
    session.handle_overlong();
    session.wait_idle();
  }
  pool.join();
  EXPECT_EQ(
      out.all,
      (std::vector<std::string>{
          R"({"id":null,"error":"line 1: the line is not JSON"})",
          R"({"id":null,"error":"line 4: the line is not a JSON object"})",
          R"x({"id":null,"error":"line 5: the message has no id (a whole number of 0 or more)"})x",
          R"x({"id":null,"error":"line 6: the message has no id (a whole number of 0 or more)"})x",
          R"({"id":null,"error":"line 7: the line is not JSON"})",
          R"({"id":9,"ok":"now"})",
          R"({"id":null,"error":"line 9: longer than 1048576 bytes, skipped"})",
      }));
}

// Requests file: a good line, a non-JSON line, a line kMaxRequestLine + 10 bytes long, and a last
// request with no line feed, which must still be answered.
TEST(ServeProgram, GreetsAnswersAndEndsAtTheEndOfItsInput) {
  qvtest::ScratchDir scratch;
  const auto input = scratch.path / "requests";
  {
    std::ofstream file(input);
    file << R"({"id":10,"cmd":"get_interfaces"})" << '\n'
         << "not json\n"
         << std::string(qv::remote::kMaxRequestLine + 10, 'x') << '\n'
         << R"({"id":11,"cmd":"get_batteries"})";  // the last line has no line feed
  }
  // Runs the built tool in serve mode against the fixture machine, with the file as its standard
  // input.
  const std::string command = "QUORVANE_SYSROOT=" + qvtest::fixture("machine-full").string() + " " +
                              QV_CALL_TOOL + " --serve < " + input.string();
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string text;
  char buffer[4096];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
  const int status = ::pclose(pipe);
  EXPECT_EQ(status, 0);

  std::vector<std::string> lines;
  // Each output line must end in a line feed, the last included.
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    ASSERT_NE(end, std::string::npos) << "every line ends with a line feed";
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  // Hello plus one line for each of the four input lines.
  ASSERT_EQ(lines.size(), 5u) << text;
  EXPECT_EQ(qv::remote::read_hello(lines[0]).kind, qv::remote::Hello::Kind::Ok);
  std::vector<std::string> rest(lines.begin() + 1, lines.end());
  std::sort(rest.begin(), rest.end());
  // machine-full's /sys/class/net holds enp3s0 and wlp2s0.
  EXPECT_EQ(rest[0], R"({"id":10,"ok":["enp3s0","wlp2s0"]})");
  // Only the start is checked: one answer line, ok, whose list begins with an object.
  EXPECT_TRUE(rest[1].starts_with(R"({"id":11,"ok":[{)")) << rest[1];
  EXPECT_EQ(rest[2], R"({"id":null,"error":"line 2: the line is not JSON"})");
  EXPECT_EQ(rest[3], R"({"id":null,"error":"line 3: longer than 1048576 bytes, skipped"})");
}

}  // namespace
