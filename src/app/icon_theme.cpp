#include "icon_theme.hpp"

#include <gtk/gtk.h>

#include "icon_request.hpp"

namespace qv::app {

namespace {

GdkPixbuf* load(GtkIconTheme* theme, const char* name, int size) {
  GError* error = nullptr;
  GdkPixbuf* pixbuf =
      gtk_icon_theme_load_icon(theme, name, size, GTK_ICON_LOOKUP_FORCE_SIZE, &error);
  if (error) g_error_free(error);
  return pixbuf;
}

// The theme icons are looked up in: the desktop's, or the one QUORVANE_ICON_THEME names (the
// tests' and the tour's theme, found like any other under $XDG_DATA_DIRS/icons). Made once and
// kept for the program's life, as GTK keeps the default one.
GtkIconTheme* icon_theme() {
  static GtkIconTheme* const theme = [] {
    const char* name = g_getenv("QUORVANE_ICON_THEME");
    if (!name || !*name) return gtk_icon_theme_get_default();
    GtkIconTheme* custom = gtk_icon_theme_new();
    gtk_icon_theme_set_custom_theme(custom, name);
    return custom;
  }();
  return theme;
}

// The last fallback: a grey rounded-off square, so the row keeps an icon of its size.
GdkPixbuf* plain_square(int size) {
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, size, size);
  gdk_pixbuf_fill(pixbuf, 0x00000000);
  const int inset = size / 8;
  GdkPixbuf* inner =
      gdk_pixbuf_new_subpixbuf(pixbuf, inset, inset, size - 2 * inset, size - 2 * inset);
  gdk_pixbuf_fill(inner, 0x8a8f98ff);
  g_object_unref(inner);
  return pixbuf;
}

std::optional<std::string> to_png(GdkPixbuf* pixbuf) {
  gchar* buffer = nullptr;
  gsize size = 0;
  GError* error = nullptr;
  const bool saved = gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "png", &error, nullptr);
  if (error) g_error_free(error);
  if (!saved) return std::nullopt;
  std::string png(buffer, size);
  g_free(buffer);
  return png;
}

}  // namespace

std::optional<std::string> icon_png(std::string_view path, std::string_view query) {
  // An escaped NUL or an invalid escape makes the name unreadable: refused like a path.
  gchar* unescaped = g_uri_unescape_string(std::string(path).c_str(), nullptr);
  if (!unescaped) return std::nullopt;
  auto request = parse_icon_request(unescaped, query);
  g_free(unescaped);
  if (!request) return std::nullopt;

  GtkIconTheme* theme = icon_theme();
  GdkPixbuf* pixbuf = load(theme, request->name.c_str(), request->size);
  if (!pixbuf) pixbuf = load(theme, kGenericIconName, request->size);
  // A chosen theme that lacks the generic icon (a test theme) borrows the desktop's.
  if (!pixbuf && theme != gtk_icon_theme_get_default())
    pixbuf = load(gtk_icon_theme_get_default(), kGenericIconName, request->size);
  if (!pixbuf) pixbuf = plain_square(request->size);
  // A theme may hold only a larger picture of the name: the page gets the size it asked for.
  if (gdk_pixbuf_get_width(pixbuf) != request->size ||
      gdk_pixbuf_get_height(pixbuf) != request->size) {
    GdkPixbuf* scaled =
        gdk_pixbuf_scale_simple(pixbuf, request->size, request->size, GDK_INTERP_BILINEAR);
    g_object_unref(pixbuf);
    pixbuf = scaled;
  }
  auto png = to_png(pixbuf);
  g_object_unref(pixbuf);
  return png;
}

}  // namespace qv::app
