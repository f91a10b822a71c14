/*
 * Checks the icon name a URI path carries and reads the pixel size from its query;
 * parse_icon_request strips one leading slash, refuses a name that could act as a path, and pairs
 * the name with the size icon_size finds.
 */
#include "icon_request.hpp"

#include <algorithm>
#include <charconv>

namespace qv::app {

bool is_icon_name(std::string_view name) {
  if (name.empty() || name.size() > 255 || name.front() == '.') return false;
  if (name.find("..") != std::string_view::npos) return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return c == '/' || c == '\\' || u < 0x20 || u == 0x7f;
  });
}

int icon_size(std::string_view query) {
  while (!query.empty()) {
    const auto end = query.find('&');
    const auto pair = query.substr(0, end);
    query = end == std::string_view::npos ? std::string_view{} : query.substr(end + 1);
    if (!pair.starts_with("size=")) continue;
    const auto text = pair.substr(5);
    int size = 0;
    const auto [rest, error] = std::from_chars(text.data(), text.data() + text.size(), size);
    // An overflowing number without a sign counts as too large and gets the maximum:
    // "size=99999999999" gives 256, while an overflowing negative falls through to the default.
    if (error == std::errc::result_out_of_range && !text.starts_with('-')) return kIconMaxSize;
    if (error != std::errc{} || rest != text.data() + text.size()) return kIconDefaultSize;
    return std::clamp(size, kIconMinSize, kIconMaxSize);
  }
  return kIconDefaultSize;
}

std::optional<IconRequest> parse_icon_request(std::string_view path, std::string_view query) {
  if (path.starts_with('/')) path.remove_prefix(1);
  if (!is_icon_name(path)) return std::nullopt;
  return IconRequest{std::string(path), icon_size(query)};
}

}  // namespace qv::app
