// The window's router: the page's text read once, then the settings, get_connection and the
// Export answered here and every other command sent to the link under --ssh; get_connection is a
// row of the program's table like any other.
#include "command_router.hpp"

#include <gtest/gtest.h>

#include <asio/thread_pool.hpp>

#include "connection_command.hpp"
#include "test_support.hpp"

namespace {

using qvtest::Replies;

qv::Command answers(const char* name, const char* text) {
  return {name,
          qv::Runs::Inline,
          "",
          [text](const qv::Json&, const qv::CommandEnv&) { return qv::Outcome::ok(text); },
          {}};
}

TEST(CommandRouter, SettingsAndTheConnectionStayHereTheRestGoesToTheHost) {
  asio::thread_pool pool(2);
  Replies replies;
  // A far end that ends at once: every command sent to it fails, naming the host.
  auto link = qv::remote::SshLink::start(pool.get_executor(), {"/bin/sh", "-c", "exit 3"}, "box",
                                         replies.sink());
  qv::Dispatcher local(
      {answers("get_configs", "here"), answers("set_language_config", "set here"),
       answers("get_mem_info", "this machine's memory"), answers("export_history", "saved here"),
       qv::app::get_connection_command({"box", link})},
      {qv::SysRoot("/"), pool.get_executor()}, replies.sink());
  qv::app::CommandRouter router(local, link);
  router.handle(R"({"cmd":"get_configs","callback":1,"error":2})");
  router.handle(R"({"cmd":"set_language_config","callback":3,"error":4})");
  router.handle(R"({"cmd":"get_connection","callback":5,"error":6})");
  router.handle(R"({"cmd":"get_mem_info","callback":7,"error":8})");
  // Its dialog and file are on this machine; it reads the far history through the link itself.
  router.handle(R"({"cmd":"export_history","callback":9,"error":10})");
  router.handle("not a message");
  EXPECT_EQ(replies.wait(1), R"("here")");
  EXPECT_EQ(replies.wait(3), R"("set here")");
  const qv::Json connection = qv::Json::parse(replies.wait(5));
  EXPECT_EQ(connection["host"], "box");
  EXPECT_NE(connection["state"], "local");
  EXPECT_TRUE(replies.wait(8).find("connect") != std::string::npos &&
              replies.wait(8).find("to box") != std::string::npos)
      << replies.wait(8);
  EXPECT_EQ(replies.wait(9), R"("saved here")");
  link->stop();
  pool.join();
  EXPECT_EQ(replies.count(), 5u);  // nothing on 7: the host, not this machine, answered
}

// A batch goes whole to the side its commands belong to; the serving side answers it as the
// local dispatcher would. One that mixes both sides is refused.
TEST(CommandRouter, ABatchGoesWholeToOneSide) {
  asio::thread_pool pool(2);
  Replies replies;
  const std::string serve =
      "exec env QUORVANE_SYSROOT=" + qvtest::fixture("machine-full").string() + " " + QV_CALL_TOOL +
      " --serve";
  auto link = qv::remote::SshLink::start(pool.get_executor(), {"/bin/sh", "-c", serve}, "box",
                                         replies.sink());
  qv::Dispatcher local({answers("get_configs", "here"), answers("get_interfaces", "not the host's"),
                        qv::app::get_connection_command({"box", link})},
                       {qv::SysRoot("/"), pool.get_executor()}, replies.sink());
  qv::app::CommandRouter router(local, link);
  router.handle(
      R"({"cmd":"batch","callback":1,"error":2,"commands":[{"cmd":"get_interfaces"},{"cmd":"get_nothing"}]})");
  router.handle(
      R"({"cmd":"batch","callback":3,"error":4,"commands":[{"cmd":"get_configs"},{"cmd":"get_connection"}]})");
  router.handle(
      R"({"cmd":"batch","callback":5,"error":6,"commands":[{"cmd":"get_configs"},{"cmd":"get_interfaces"}]})");
  // machine-full's /sys/class/net holds enp3s0 and wlp2s0.
  EXPECT_EQ(replies.wait(1),
            R"([{"ok":["enp3s0","wlp2s0"]},{"error":"command get_nothing not found"}])");
  const qv::Json here = qv::Json::parse(replies.wait(3));
  EXPECT_EQ(here[0], qv::Json({{"ok", "here"}}));
  EXPECT_EQ(here[1]["ok"]["host"], "box");
  EXPECT_EQ(replies.wait(6),
            R"("a batch cannot mix this machine's commands with the far machine's")");
  link->stop();
  pool.join();
  EXPECT_EQ(replies.count(), 3u);
}

TEST(CommandRouter, WithoutALinkEverythingRunsHere) {
  asio::thread_pool pool(1);
  Replies replies;
  qv::Dispatcher local(
      {answers("get_mem_info", "this machine's memory"), qv::app::get_connection_command({})},
      {qv::SysRoot("/"), pool.get_executor()}, replies.sink());
  qv::app::CommandRouter router(local, nullptr);
  router.handle(R"({"cmd":"get_mem_info","callback":1,"error":2})");
  router.handle(R"({"cmd":"get_connection","callback":3,"error":4,"ignored":true})");
  EXPECT_EQ(replies.wait(1), R"("this machine's memory")");
  EXPECT_EQ(
      replies.wait(3),
      R"({"host":null,"state":"local","problem":null,"detail":null,"install_command":null,"remote_version":null})");
  pool.join();
}

}  // namespace
