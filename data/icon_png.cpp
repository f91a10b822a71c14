// Build-time tool: writes the installed PNG icons.
//   icon_png SVG OUT-DIR SIZE...
// The 32 x 32 icon is the window icon's own pixels (icon.cpp), so the panel, the launcher and
// the window show the same picture; larger sizes are rendered from the SVG, which has the same
// geometry. Each size goes to OUT-DIR/SIZExSIZE/com.quorvane.dev.png.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "icon.hpp"

namespace {

bool save(GdkPixbuf* pixbuf, const std::filesystem::path& path) {
  GError* error = nullptr;
  if (!gdk_pixbuf_save(pixbuf, path.c_str(), "png", &error, nullptr)) {
    std::cerr << "icon_png: cannot write " << path << ": " << error->message << "\n";
    g_error_free(error);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: icon_png SVG OUT-DIR SIZE...\n";
    return 2;
  }
  const std::filesystem::path svg = argv[1], out = argv[2];
  for (int i = 3; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    if (size <= 0) {
      std::cerr << "icon_png: bad size " << argv[i] << "\n";
      return 2;
    }
    const auto dir = out / (std::to_string(size) + "x" + std::to_string(size));
    std::filesystem::create_directories(dir);
    GdkPixbuf* pixbuf = nullptr;
    if (size == qv::app::kIconSize) {
      const auto& pixels = qv::app::window_icon();
      pixbuf = gdk_pixbuf_new_from_data(pixels.data(), GDK_COLORSPACE_RGB, TRUE, 8, size, size,
                                        size * 4, nullptr, nullptr);
    } else {
      GError* error = nullptr;
      pixbuf = gdk_pixbuf_new_from_file_at_size(svg.c_str(), size, size, &error);
      if (!pixbuf) {
        std::cerr << "icon_png: cannot render " << svg << ": " << error->message << "\n";
        g_error_free(error);
        return 1;
      }
    }
    const bool ok = save(pixbuf, dir / "com.quorvane.dev.png");
    g_object_unref(pixbuf);
    if (!ok) return 1;
  }
  return 0;
}
