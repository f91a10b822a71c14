// Text written straight to JSON must be exactly what the JSON tree's compact dump gives, since
// the page receives either.
#include "system/json_write.hpp"

#include <gtest/gtest.h>

#include "processes/record.hpp"

namespace {

TEST(JsonWrite, StringsAsTheDumpWritesThem) {
  const std::string cases[] = {
      "",
      "plain",
      "quote \" and backslash \\",
      "\b\t\n\f\r",
      std::string("nul \0 unit \x1f del \x7f", 19),
      "kworker/0:1-events",
      "\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",  // é, €, an emoji
      "bad \xff byte",                                    // not UTF-8
      "cut \xe2\x82",                                     // a truncated sequence
  };
  for (const auto& text : cases) {
    std::string ours;
    qv::append_json_string(ours, text);
    EXPECT_EQ(ours, qv::to_json_text(qv::Json(text))) << qv::to_json_text(qv::Json(text));
  }
}

TEST(JsonWrite, ProcessRowAsTheDumpWritesIt) {
  qv::Process full{"42",    "a \"b\"", "1",      "Sleeping",  "root",     "1000 Kb",
                   "12.35", "1.50 Kb", "0.00 B", "2.00 Kb/s", "0.00 B/s", 6132};
  qv::Process sparse{"7", {}, {}, "N/A", {}, {}, {}, {}, {}, {}, {}, {}};
  for (const auto& p : {full, sparse}) {
    std::string ours;
    qv::append_json(ours, p);
    EXPECT_EQ(ours, qv::to_json_text(qv::to_json(p)));
  }
}

}  // namespace
