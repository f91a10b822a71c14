// The checks on quorvane://icon/<name>?size=N before the window looks the name up in the theme.
#include "icon_request.hpp"

#include <gtest/gtest.h>

#include <string>

namespace qv::app {
namespace {

struct NameCase {
  std::string path;
  bool accepted;
};

class IconNames : public testing::TestWithParam<NameCase> {};

TEST_P(IconNames, RefusesPathsAndOddBytes) {
  // The query is empty here so that only the name checks decide the outcome.
  const auto request = parse_icon_request(GetParam().path, "");
  ASSERT_EQ(request.has_value(), GetParam().accepted) << GetParam().path;
  if (request) {
    // An accepted name is the path minus its leading slash, unchanged, so no case is rewritten
    // into an acceptable one.
    EXPECT_EQ("/" + request->name, GetParam().path);
  }
}

// The table marks the bounds: up to 255 name characters are accepted and 256 refused; inner dots,
// dashes and underscores pass, while any further slash, a backslash, a leading dot, two dots
// anywhere, a NUL, a tab or an empty name are refused.
INSTANTIATE_TEST_SUITE_P(
    Table, IconNames,
    testing::Values(NameCase{"/org.gnome.TextEditor", true}, NameCase{"/firefox-esr", true},
                    NameCase{"/utilities-terminal_symbolic", true},
                    // Desktop files may give a path; a path is never read.
                    NameCase{"/usr/share/pixmaps/app.png", false}, NameCase{"/a/b", false},
                    NameCase{"/..", false}, NameCase{"/x..y", false}, NameCase{"/.hidden", false},
                    NameCase{"/back\\slash", false}, NameCase{"/", false}, NameCase{"", false},
                    NameCase{std::string("/nul\0x", 6), false}, NameCase{"/tab\tname", false},
                    NameCase{"/" + std::string(255, 'a'), true},
                    NameCase{"/" + std::string(256, 'a'), false}));

TEST(IconSize, IsHeldWithinBoundsAndDefaultsWhenUnreadable) {
  // A missing or unreadable value (empty, trailing text, letters) gives the default 24; a readable
  // number is held to 8..256, even one too large for any integer type. Only a parameter named
  // exactly size counts, wherever it stands among the &-separated ones.
  const std::pair<const char*, int> cases[] = {
      {"", 24},
      {"size=24", 24},
      {"size=48", 48},
      {"size=1", 8},
      {"size=0", 8},
      {"size=-5", 8},
      {"size=256", 256},
      {"size=100000", 256},
      {"size=99999999999999999999", 256},
      {"size=", 24},
      {"size=12px", 24},
      {"size=abc", 24},
      {"x=1&size=32", 32},
      {"sizes=32", 24},
  };
  for (const auto& [query, size] : cases) EXPECT_EQ(icon_size(query), size) << query;
}

}  // namespace
}  // namespace qv::app
