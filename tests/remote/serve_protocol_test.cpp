// The line protocol's texts: the hello and its version check, request and answer lines.
#include "remote/serve_protocol.hpp"

#include <gtest/gtest.h>

#include "remote/line_splitter.hpp"

namespace {

using qv::remote::Hello;

TEST(ServeHello, OnlyTheSameProtocolNumberIsAccepted) {
  const Hello ours = qv::remote::read_hello(qv::remote::hello_line("1.0.0"));
  EXPECT_EQ(ours.kind, Hello::Kind::Ok);
  EXPECT_EQ(ours.program_version, "1.0.0");

  struct Case {
    const char* line;
    Hello::Kind kind;
    int protocol;
  };
  const Case cases[] = {
      {R"({"quorvane_serve":2,"version":"2.3.0"})", Hello::Kind::Skew, 2},
      {R"({"quorvane_serve":0})", Hello::Kind::Skew, 0},
      // Not a hello: a login banner, another program's JSON, a version that is not a number.
      {"Welcome to build-box!", Hello::Kind::NotHello, 0},
      {R"({"id":1,"ok":null})", Hello::Kind::NotHello, 0},
      {R"({"quorvane_serve":"1"})", Hello::Kind::NotHello, 0},
      {R"({"quorvane_serve":1.5})", Hello::Kind::NotHello, 0},
      {R"([1])", Hello::Kind::NotHello, 0},
      {"", Hello::Kind::NotHello, 0},
  };
  for (const auto& c : cases) {
    const Hello hello = qv::remote::read_hello(c.line);
    EXPECT_EQ(hello.kind, c.kind) << c.line;
    EXPECT_EQ(hello.protocol, c.protocol) << c.line;
  }
}

TEST(ServeRequest, AnIdIsRequiredAndTheRestIsTheMessage) {
  std::string problem;
  auto request = qv::remote::read_request(R"({"cmd":"signal_process","id":12,"pid":"7"})", problem);
  ASSERT_TRUE(request);
  EXPECT_EQ(request->id, 12u);
  EXPECT_EQ(request->message.cmd, "signal_process");
  EXPECT_EQ(request->message.args.dump(), R"({"pid":"7"})");
  // Page identifiers sent along are not arguments; the session sets its own.
  request = qv::remote::read_request(R"({"id":0,"callback":3,"error":4,"cmd":"x","n":1})", problem);
  ASSERT_TRUE(request);
  EXPECT_EQ(request->id, 0u);
  EXPECT_EQ(request->message.args.dump(), R"({"n":1})");

  const std::pair<const char*, const char*> refused[] = {
      {"{not json", "the line is not JSON"},
      {R"(["cmd"])", "the line is not a JSON object"},
      {R"({"cmd":"get_processes"})", "the message has no id (a whole number of 0 or more)"},
      {R"({"id":-1,"cmd":"x"})", "the message has no id (a whole number of 0 or more)"},
      {R"({"id":"7","cmd":"x"})", "the message has no id (a whole number of 0 or more)"},
      {R"({"id":1.5,"cmd":"x"})", "the message has no id (a whole number of 0 or more)"},
  };
  for (const auto& [line, text] : refused) {
    problem.clear();
    EXPECT_FALSE(qv::remote::read_request(line, problem)) << line;
    EXPECT_EQ(problem, text) << line;
  }
}

TEST(ServeRequest, TheRequestLineCarriesTheIdInsteadOfThePageIdentifiers) {
  std::string problem;
  const auto page = qv::parse_message(
      R"({"cmd":"kill_process","callback":5,"error":6,"process":{"pid":"9"},"id":2})", problem);
  ASSERT_TRUE(page) << problem;
  const std::string line = qv::remote::request_line(41, *page);
  EXPECT_EQ(line, R"({"id":41,"cmd":"kill_process","process":{"pid":"9"}})");
  // Read back on the serving side: the same message under the line's id.
  const auto request = qv::remote::read_request(line, problem);
  ASSERT_TRUE(request) << problem;
  EXPECT_EQ(request->id, 41u);
  EXPECT_EQ(request->message.cmd, page->cmd);
  EXPECT_EQ(request->message.args.dump(), R"({"process":{"pid":"9"}})");
}

TEST(ServeAnswer, LinesAreReadBackWhateverTheirForm) {
  struct Case {
    std::string line;
    std::optional<uint64_t> id;
    bool ok;
    std::string value;
  };
  const Case cases[] = {
      {qv::remote::answer_line(7, true, R"([{"name":"a\nb"}])"), 7, true, R"([{"name":"a\nb"}])"},
      {qv::remote::answer_line(18446744073709551615u, false, R"("boom")"), 18446744073709551615u,
       false, R"("boom")"},
      // A raw line break inside the answer's text (whitespace between tokens) stays on one line.
      {qv::remote::answer_line(3, true, "{\"a\":\n1}"), 3, true, "{\"a\": 1}"},
      // Another writer's key order and spacing.
      {R"({ "ok" : {"b": 2}, "id": 9 })", 9, true, R"({"b":2})"},
      {qv::remote::unanswerable_line("line 2: the line is not JSON"), std::nullopt, false,
       R"("line 2: the line is not JSON")"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.line.find('\n'), std::string::npos) << c.line;
    auto answer = qv::remote::read_answer(c.line);
    ASSERT_TRUE(answer) << c.line;
    EXPECT_EQ(answer->id, c.id) << c.line;
    EXPECT_EQ(answer->ok, c.ok) << c.line;
    EXPECT_EQ(answer->value, c.value) << c.line;
  }
  for (const char* bad : {"", "garbage", R"({"id":1})", R"({"id":1,"ok":1,"error":2})",
                          R"({"id":"x","ok":1})", "{\"id\":1,\"ok\":"}) {
    EXPECT_FALSE(qv::remote::read_answer(bad)) << bad;
  }
}

TEST(LineSplitter, CutsAtLineFeedsAndSkipsOverlongLines) {
  std::vector<std::string> lines;
  int overlong = 0;
  qv::remote::LineSplitter splitter(
      8, [&](std::string_view l) { lines.emplace_back(l); }, [&] { ++overlong; });
  // Pieces that split lines anywhere, a carriage return, an overlong line fed in three pieces,
  // and a last line without a line feed.
  for (const char* piece : {"ab", "c\r\nde\n\nfghij", "klmno", "pq\nr", "s\nlast"}) {
    splitter.feed(piece);
  }
  splitter.finish();
  EXPECT_EQ(lines, (std::vector<std::string>{"abc", "de", "", "rs", "last"}));
  EXPECT_EQ(overlong, 1);
}

}  // namespace
