#pragma once
// What the page asks of quorvane://icon/<name>?size=<pixels>: an icon of the desktop's theme.
// The name comes from outside (a desktop file, or the far machine of a --ssh window), so it is
// checked here before any lookup.
#include <optional>
#include <string>
#include <string_view>

namespace qv::app {

inline constexpr char kIconHost[] = "icon";
inline constexpr int kIconDefaultSize = 24;
inline constexpr int kIconMinSize = 8;
inline constexpr int kIconMaxSize = 256;
// The theme's generic program icon, for an app without one or a name the theme lacks.
inline constexpr char kGenericIconName[] = "application-x-executable";

struct IconRequest {
  std::string name;
  int size = kIconDefaultSize;
};

// Whether `name` may be looked up in an icon theme: a plain icon name, not a path. Refused:
// empty, longer than 255 bytes, any '/' or '\', "..", a leading '.', control characters.
bool is_icon_name(std::string_view name);

// The pixel size of the query ("size=24", other keys ignored): the default when absent or not a
// whole number, else held between kIconMinSize and kIconMaxSize.
int icon_size(std::string_view query);

// The request of a path ("/<name>", already unescaped) and query, or nullopt for a name that
// is refused.
std::optional<IconRequest> parse_icon_request(std::string_view path, std::string_view query);

}  // namespace qv::app
