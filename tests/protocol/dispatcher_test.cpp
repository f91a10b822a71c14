// The dispatcher on a small table of its own: lookup, argument keys, inline and worker replies,
// for messages read from the page's text and for message records built by a program.
#include "protocol/dispatcher.hpp"

#include <gtest/gtest.h>

#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/thread_pool.hpp>
#include <asio/use_awaitable.hpp>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "test_support.hpp"

namespace {

// Reply sink shared by the dispatcher's reply callback, which worker commands call from pool
// threads, and the test thread: the mutex guards replies, and each add wakes any wait_for.
struct Collected {
  std::mutex m;
  std::condition_variable cv;
  std::vector<std::pair<uint32_t, std::string>> replies;
  void add(uint32_t id, std::string text) {
    std::lock_guard lock(m);
    replies.emplace_back(id, std::move(text));
    cv.notify_all();
  }
  // Blocks until at least n replies are in or 10 s have passed, then returns either way, so a slow
  // or lost reply shows up as a failed size assertion rather than a hang.
  void wait_for(size_t n) {
    std::unique_lock lock(m);
    cv.wait_for(lock, std::chrono::seconds(10), [&] { return replies.size() >= n; });
  }
};

// Worker handler: the argument is a millisecond count; it waits that long on a timer bound to the
// env's executor, then replies with the same value, so an argument of 300 answers "300" after
// about 300 ms.
asio::awaitable<qv::Outcome> slow_echo(qv::Json arg, qv::CommandEnv env) {
  asio::steady_timer timer(env.executor, std::chrono::milliseconds(arg.get<int>()));
  co_await timer.async_wait(asio::use_awaitable);
  co_return qv::Outcome::ok(arg);
}

// Inline entries set the fourth field and leave the fifth empty, and worker entries the reverse;
// the third field is the key the argument is read from, which the refusals below quote, e.g.
// `configs` for set_thing.
qv::CommandTable test_table() {
  qv::CommandTable t;
  t.push_back({"get_thing",
               qv::Runs::Inline,
               "",
               [](const qv::Json&, const qv::CommandEnv&) {
                 return qv::Outcome::ok(qv::Json{{"a", 1}});
               },
               {}});
  t.push_back({"set_thing",
               qv::Runs::Inline,
               "configs",
               [](const qv::Json& arg, const qv::CommandEnv&) {
                 // This text becomes the tail of the reply "invalid args `configs` for command
                 // `set_thing`: …" sent on the error id.
                 if (!arg.is_object())
                   return qv::Outcome::bad_args("invalid type: expected object");
                 return qv::Outcome::ok(nullptr);
               },
               {}});
  // Worker command: its reply comes later from the pool, not from within handle.
  t.push_back({"wait_ms", qv::Runs::Worker, "configs", {}, slow_echo});
  // Takes its arguments at the top level of the message and refuses them key by key.
  t.push_back({"name_it",
               qv::Runs::Inline,
               qv::kArgsObject,
               [](const qv::Json& args, const qv::CommandEnv&) {
                 // Refusals that name a key put that key, not kArgsObject, into the "invalid args
                 // `who`" reply.
                 if (!args.contains("who")) return qv::Outcome::missing_arg("who");
                 if (!args["who"].is_string())
                   return qv::Outcome::bad_arg("who", "invalid type: expected a string");
                 return qv::Outcome::ok(args);
               },
               {}});
  // A handler error goes out as a JSON string on the message's error id.
  t.push_back({"fail",
               qv::Runs::Inline,
               "",
               [](const qv::Json&, const qv::CommandEnv&) { return qv::Outcome::error("boom"); },
               {}});
  return t;
}

}  // namespace

// Lookup is exact, so "Get_Thing" is not found, and extra keys are ignored; callback 4294967295 is
// the largest uint32_t and is still replied on.
TEST(Dispatcher, RepliesOnTheRightIdentifier) {
  asio::thread_pool pool(2);
  Collected got;
  // Env is the system root "/" and the pool's executor; the callback receives the reply id and the
  // reply's JSON text.
  qv::Dispatcher d(test_table(), {qv::SysRoot("/"), pool.get_executor()},
                   [&](uint32_t id, std::string t) { got.add(id, std::move(t)); });
  struct Case {
    const char* message;
    uint32_t id;
    const char* reply;
  };
  const Case cases[] = {
      {R"({"cmd":"get_thing","callback":1,"error":2})", 1, R"({"a":1})"},
      {R"({"cmd":"get_thing","callback":1,"error":2,"extra":[1,2]})", 1, R"({"a":1})"},
      {R"({"cmd":"Get_Thing","callback":1,"error":2})", 2, R"("command Get_Thing not found")"},
      {R"({"cmd":"get_cpu","callback":1,"error":2})", 2, R"("command get_cpu not found")"},
      {R"({"cmd":"set_thing","callback":1,"error":2})", 2,
       R"("invalid args `configs` for command `set_thing`: command set_thing missing required key configs")"},
      {R"({"cmd":"set_thing","callback":1,"error":2,"configs":"x"})", 2,
       R"("invalid args `configs` for command `set_thing`: invalid type: expected object")"},
      {R"({"cmd":"set_thing","callback":1,"error":2,"configs":{}})", 1, "null"},
      {R"({"cmd":"fail","callback":4294967295,"error":7})", 7, R"("boom")"},
      // The handler gets every key but cmd, callback and error, and names the key it refuses.
      {R"({"cmd":"name_it","callback":1,"error":2,"who":"x","n":3})", 1, R"({"who":"x","n":3})"},
      {R"({"cmd":"name_it","callback":1,"error":2})", 2,
       R"("invalid args `who` for command `name_it`: command name_it missing required key who")"},
      {R"({"cmd":"name_it","callback":1,"error":2,"who":5})", 2,
       R"("invalid args `who` for command `name_it`: invalid type: expected a string")"},
  };
  for (const auto& c : cases) {
    // Each case starts from an empty list, so index 0 is that case's reply.
    got.replies.clear();
    d.handle(qvtest::message(c.message));
    // Checking for exactly one reply straight after handle relies on inline commands and refusals
    // answering before handle returns; no worker command is sent in this test.
    ASSERT_EQ(got.replies.size(), 1u) << c.message;
    EXPECT_EQ(got.replies[0].first, c.id) << c.message;
    EXPECT_EQ(got.replies[0].second, c.reply) << c.message;
  }
}

// A record built in code, as quorvane-call and the serving side build theirs: its arguments reach
// the handler as they are, in their order, and its identifiers are the ones replied on.
TEST(Dispatcher, AnswersAMessageRecord) {
  asio::thread_pool pool(1);
  Collected got;
  qv::Dispatcher d(test_table(), {qv::SysRoot("/"), pool.get_executor()},
                   [&](uint32_t id, std::string t) { got.add(id, std::move(t)); });
  // The args object keeps insertion order, so the reply lists z, who, callback as set, and an args
  // key named callback does not change the reply id 40.
  qv::Message named{"name_it", 40, 41, qv::Json::object()};
  named.args["z"] = 1;
  named.args["who"] = "y";
  named.args["callback"] = 3;  // an argument like any other here: the record's ids are set
  d.handle(named);
  // A configs value of 7 is not an object, so the refusal goes to error id 51.
  d.handle(qv::Message{"set_thing", 50, 51, {{"configs", 7}}});
  // An empty name matches nothing; the reply shows two spaces where the name would be.
  d.handle(qv::Message{"", 60, 61});
  // No wait is needed: all three messages answer inline or are refused.
  ASSERT_EQ(got.replies.size(), 3u);
  EXPECT_EQ(got.replies[0], std::make_pair(40u, std::string(R"({"z":1,"who":"y","callback":3})")));
  EXPECT_EQ(got.replies[1],
            std::make_pair(51u, std::string(R"("invalid args `configs` for command `set_thing`: )"
                                            R"(invalid type: expected object")")));
  EXPECT_EQ(got.replies[2], std::make_pair(61u, std::string(R"("command  not found")")));
}

// The 300 ms wait is sent before the 10 ms one, yet id 20 answers first; the two pool threads let
// both run at once.
TEST(Dispatcher, WorkerCommandsAnswerInCompletionOrder) {
  asio::thread_pool pool(2);
  Collected got;
  qv::Dispatcher d(test_table(), {qv::SysRoot("/"), pool.get_executor()},
                   [&](uint32_t id, std::string t) { got.add(id, std::move(t)); });
  d.handle(qv::Message{"wait_ms", 10, 11, {{"configs", 300}}});
  d.handle(qv::Message{"wait_ms", 20, 21, {{"configs", 10}}});
  // Worker replies come from pool threads after handle has returned, so the test waits for both
  // before reading.
  got.wait_for(2);
  ASSERT_EQ(got.replies.size(), 2u);
  EXPECT_EQ(got.replies[0], std::make_pair(20u, std::string("10")));
  EXPECT_EQ(got.replies[1], std::make_pair(10u, std::string("300")));
}
