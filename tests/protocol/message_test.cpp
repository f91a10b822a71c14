// The page's message read once where it enters: its name, reply identifiers and arguments, or
// why it cannot be answered.
#include "protocol/message.hpp"

#include <gtest/gtest.h>

namespace {

TEST(Message, ReadsTheNameTheIdentifiersAndEveryOtherKeyAsArguments) {
  struct Case {
    const char* text;
    const char* cmd;
    uint32_t callback;
    uint32_t error;
    const char* args;
  };
  const Case cases[] = {
      {R"({"cmd":"get_thing","callback":1,"error":2})", "get_thing", 1, 2, "{}"},
      // Arguments keep the message's order; a key named id is an argument like any other.
      {R"({"z":[1,2],"cmd":"x","error":7,"a":{"b":null},"callback":4294967295,"id":3})", "x",
       4294967295u, 7, R"({"z":[1,2],"a":{"b":null},"id":3})"},
      // A missing or non-text name matches no command.
      {R"({"callback":0,"error":0,"pid":"5"})", "", 0, 0, R"({"pid":"5"})"},
      {R"({"cmd":5,"callback":1,"error":2})", "", 1, 2, "{}"},
      {R"({"cmd":"y","callback":18,"error":19,"n":1.5})", "y", 18, 19, R"({"n":1.5})"},
  };
  for (const auto& c : cases) {
    std::string problem;
    auto message = qv::parse_message(c.text, problem);
    ASSERT_TRUE(message) << c.text << ": " << problem;
    EXPECT_EQ(message->cmd, c.cmd) << c.text;
    EXPECT_EQ(message->callback, c.callback) << c.text;
    EXPECT_EQ(message->error, c.error) << c.text;
    EXPECT_EQ(message->args.dump(), c.args) << c.text;
  }
}

TEST(Message, ATextThatCannotBeAnsweredSaysWhy) {
  const std::pair<const char*, const char*> cases[] = {
      {"not json", "message is not JSON"},
      {"", "message is not JSON"},
      {"[1,2]", "message is not a JSON object"},
      {R"({"cmd":"get_thing"})", "message lacks a numeric callback or error identifier"},
      {R"({"cmd":"get_thing","callback":"1","error":2})",
       "message lacks a numeric callback or error identifier"},
      {R"({"cmd":"get_thing","callback":-1,"error":2})",
       "message lacks a numeric callback or error identifier"},
      {R"({"cmd":"get_thing","callback":1,"error":4294967296})",
       "message lacks a numeric callback or error identifier"},
      {R"({"cmd":"get_thing","callback":1.0,"error":2})",
       "message lacks a numeric callback or error identifier"},
  };
  for (const auto& [text, why] : cases) {
    std::string problem;
    EXPECT_FALSE(qv::parse_message(text, problem)) << text;
    EXPECT_EQ(problem, why) << text;
  }
}

// quorvane-call reads its command line's object with the same rules.
TEST(Message, AnObjectReadsAsItsText) {
  std::string problem;
  qv::Json object = {
      {"cmd", "kill_process"}, {"callback", 1}, {"error", 2}, {"process", qv::Json::object()}};
  auto message = qv::read_message(object, problem);
  ASSERT_TRUE(message) << problem;
  EXPECT_EQ(message->cmd, "kill_process");
  EXPECT_EQ(message->args.dump(), R"({"process":{}})");
  EXPECT_FALSE(qv::read_message(qv::Json::array(), problem));
  EXPECT_EQ(problem, "message is not a JSON object");
}

}  // namespace
