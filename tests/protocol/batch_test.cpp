// The batch command: several reads in one message, answered together in the order asked, each
// entry the answer the command gives alone; a batch that cannot be read is refused whole.
#include "protocol/batch.hpp"

#include <gtest/gtest.h>

#include <asio/steady_timer.hpp>
#include <asio/thread_pool.hpp>
#include <asio/use_awaitable.hpp>
#include <chrono>

#include "protocol/dispatcher.hpp"
#include "test_support.hpp"

namespace {

using qvtest::Replies;

// Sleeps on a timer on the command's executor for `arg` milliseconds, then answers `arg` itself,
// so a batch entry shows which delay it came from.
asio::awaitable<qv::Outcome> wait_then_echo(qv::Json arg, qv::CommandEnv env) {
  asio::steady_timer timer(env.executor, std::chrono::milliseconds(arg.get<int>()));
  co_await timer.async_wait(asio::use_awaitable);
  co_return qv::Outcome::ok(arg);
}

// The worker slot stays empty: these commands run in the dispatching call. `arg_key` names the
// message field handed to the handler; get_named's expected error shows a missing key is refused
// before `run` is reached.
qv::Command inline_command(const char* name, const char* arg_key, qv::InlineHandler run) {
  return {name, qv::Runs::Inline, arg_key, std::move(run), {}};
}

// One command per kind of answer a batch entry can carry: JSON, ready text, an error, refused
// arguments, a delayed worker, and a non-get_ command that batches must refuse.
qv::CommandTable table() {
  return {
      inline_command("get_thing", "",
                     [](const qv::Json&, const qv::CommandEnv&) {
                       return qv::Outcome::ok(qv::Json{{"a", 1}});
                     }),
      inline_command("get_text", "",
                     [](const qv::Json&, const qv::CommandEnv&) {
                       // Already-serialized text; in the batch it appears as the JSON value
                       // `{"big":[1,2,3]}`, not as a quoted string.
                       return qv::Outcome::ok_text(R"({"big":[1,2,3]})");
                     }),
      inline_command("get_broken", "",
                     [](const qv::Json&, const qv::CommandEnv&) {
                       return qv::Outcome::error("Permission denied");
                     }),
      inline_command("get_named", "name",
                     [](const qv::Json& name, const qv::CommandEnv&) {
                       // The dispatcher prefixes this with "invalid args `name` for command
                       // `get_named`: ", as the expected batch answer shows.
                       if (!name.is_string()) return qv::Outcome::bad_args("expected a string");
                       return qv::Outcome::ok(name);
                     }),
      {"get_after_ms", qv::Runs::Worker, "ms", {}, wait_then_echo},
      inline_command(
          "set_thing", "",
          [](const qv::Json&, const qv::CommandEnv&) { return qv::Outcome::ok(nullptr); }),
  };
}

TEST(Batch, AnswersEachCommandAsItWouldAloneInTheOrderAsked) {
  // Two threads, so the 80 ms and 0 ms workers can run at once and the 0 ms one finishes first.
  asio::thread_pool pool(2);
  Replies replies;
  qv::Dispatcher d(table(), {qv::SysRoot("/"), pool.get_executor()}, replies.sink());
  // The slow worker is asked first and finishes last: its entry still comes first.
  d.handle(qvtest::message(R"({"cmd":"batch","callback":1,"error":2,"commands":[
      {"cmd":"get_after_ms","ms":80},
      {"cmd":"get_thing","callback":99,"error":98},
      {"cmd":"get_after_ms","ms":0},
      {"cmd":"get_text"},
      {"cmd":"get_broken"},
      {"cmd":"get_named"},
      {"cmd":"get_named","name":5},
      {"cmd":"get_nothing"},
      {}]})"));
  // The array keeps the order asked even though the 80 ms entry finishes last. The inner callback
  // 99 and error 98 are ignored. `{}` has no cmd, so its name prints as empty, giving two spaces
  // in "command  not found".
  EXPECT_EQ(
      replies.wait(1),
      R"([{"ok":80},{"ok":{"a":1}},{"ok":0},{"ok":{"big":[1,2,3]}},)"
      R"({"error":"Permission denied"},)"
      R"({"error":"invalid args `name` for command `get_named`: command get_named missing required key name"},)"
      R"({"error":"invalid args `name` for command `get_named`: expected a string"},)"
      R"({"error":"command get_nothing not found"},{"error":"command  not found"}])");
  d.handle(qvtest::message(R"({"cmd":"batch","callback":3,"error":4,"commands":[]})"));
  // An empty batch still answers, with an empty array on its callback.
  EXPECT_EQ(replies.wait(3), "[]");
  pool.join();
  // Exactly two replies: callbacks 1 and 3. Nothing arrives on 99 or 98.
  EXPECT_EQ(replies.count(), 2u);  // one answer per batch, none on the entries' own ids
}

TEST(Batch, ABatchThatCannotBeReadIsRefusedWhole) {
  struct Case {
    const char* args;
    const char* error;
  };
  const Case cases[] = {
      {"", "command batch missing required key commands"},
      {R"(,"commands":{"cmd":"get_thing"})", "invalid type: map, expected a sequence"},
      {R"(,"commands":["get_thing"])",
       "invalid type: string \"get_thing\", expected a command object"},
      // Writes and signals keep their own message; a batch in a batch is not a read either.
      {R"(,"commands":[{"cmd":"get_thing"},{"cmd":"set_thing"}])",
       "command set_thing cannot be batched: only get_ commands can"},
      {R"(,"commands":[{"cmd":"batch","commands":[]}])",
       "command batch cannot be batched: only get_ commands can"},
  };
  asio::thread_pool pool(1);
  Replies replies;
  qv::Dispatcher d(table(), {qv::SysRoot("/"), pool.get_executor()}, replies.sink());
  // Each case uses callback `id` and error `id + 1`: 10/11, then 12/13, up to 18/19 for the five
  // cases.
  uint32_t id = 10;
  for (const auto& c : cases) {
    std::string text = R"({"cmd":"batch","callback":)";
    text += std::to_string(id);
    text += R"(,"error":)";
    text += std::to_string(id + 1);
    text += c.args;
    text += '}';
    d.handle(qvtest::message(text));
    // Every refusal is reported as bad arguments for the `commands` key, with the reason appended.
    std::string expected = "invalid args `commands` for command `batch`: ";
    expected += c.error;
    // The reply is the error string as JSON, so the quoted, escaped form is compared.
    EXPECT_EQ(replies.wait(id + 1), qv::Json(expected).dump()) << c.args;
    id += 2;
  }
  pool.join();
  // One reply per case, all on error ids: no refused batch ran any entry or reached its callback.
  EXPECT_EQ(replies.count(), std::size(cases));  // nothing ran: no answer on a callback
}

// The program's own commands on a fixture machine: batched, each answers exactly what it answers
// when asked alone.
TEST(Batch, TheProgramsReadsKeepTheirAnswers) {
  const auto root = qvtest::fixture("machine-full");
  const char* names[] = {"get_mem_info", "get_interfaces", "get_batteries", "get_sensors"};
  qv::Json commands = qv::Json::array();
  for (const char* name : names) commands.push_back({{"cmd", name}});
  const auto batch = qvtest::call("batch", {{"commands", commands}}, root);
  ASSERT_TRUE(batch.ok) << batch.value.dump();
  ASSERT_EQ(batch.value.size(), std::size(names));
  // Each command is asked alone on the same fixture root, and its answer must equal the batch
  // entry once wrapped as `{"ok": ...}`.
  for (size_t i = 0; i < std::size(names); ++i) {
    const auto alone = qvtest::call(names[i], qv::Json::object(), root);
    ASSERT_TRUE(alone.ok) << names[i];
    EXPECT_EQ(batch.value[i], qv::Json({{"ok", alone.value}})) << names[i];
  }
}

}  // namespace
