#pragma once
// Icons of the desktop's theme for the page, served at quorvane://icon/<name>?size=<pixels>.
#include <optional>
#include <string>
#include <string_view>

namespace qv::app {

// The PNG of the icon a request names (`path` as the URI gives it, still escaped), from the
// desktop's GtkIconTheme (or the theme QUORVANE_ICON_THEME names; either is searched for under
// $XDG_DATA_DIRS/icons); a name the theme lacks gets the generic program icon, and where no theme
// has that one, a plain square. nullopt for a refused name
// (icon_request.hpp). Runs on the GTK thread.
std::optional<std::string> icon_png(std::string_view path, std::string_view query);

}  // namespace qv::app
