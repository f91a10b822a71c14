#include "page_scheme.hpp"

#include <cstring>
#include <string>

#include "icon_request.hpp"
#include "icon_theme.hpp"
#include "page_assets.hpp"

namespace qv::app {

namespace {

// The page loads nothing from outside the program: every fetch, script, style, font, frame and
// form target is limited to the page's own origin (plus data: and blob: for images and fonts
// the page makes itself, and the desktop's icons the window serves at quorvane://icon).
// styled-components writes <style> elements, hence 'unsafe-inline'
// for styles only.
constexpr char kContentSecurityPolicy[] =
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' quorvane://icon data: blob:; font-src 'self' data:; connect-src 'self'; "
    "object-src 'none'; frame-src 'none'; base-uri 'none'; form-action 'none'";

void finish(WebKitURISchemeRequest* request, guint status, const char* reason, std::string body,
            const char* mime_type) {
  const gsize size = body.size();
  auto* owned = new std::string(std::move(body));
  GBytes* bytes = g_bytes_new_with_free_func(
      owned->data(), size, [](gpointer p) { delete static_cast<std::string*>(p); }, owned);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
  webkit_uri_scheme_response_set_status(response, status, reason);
  webkit_uri_scheme_response_set_content_type(response, mime_type);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", mime_type);
  soup_message_headers_append(headers, "Content-Security-Policy", kContentSecurityPolicy);
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

// Whether `uri` is one of the window's icons (quorvane://icon/<name>).
bool is_icon_uri(const char* uri) {
  GUri* parsed = uri ? g_uri_parse(uri, G_URI_FLAGS_ENCODED, nullptr) : nullptr;
  if (!parsed) return false;
  bool ok = g_strcmp0(g_uri_get_scheme(parsed), kPageScheme) == 0 &&
            g_strcmp0(g_uri_get_host(parsed), kIconHost) == 0 && g_uri_get_port(parsed) == -1 &&
            g_uri_get_userinfo(parsed) == nullptr;
  g_uri_unref(parsed);
  return ok;
}

void serve_icon(WebKitURISchemeRequest* request, const char* uri) {
  // The path and query as written: the name is unescaped once, where it is checked.
  GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_ENCODED, nullptr);
  const char* query = g_uri_get_query(parsed);
  auto png = icon_png(g_uri_get_path(parsed), query ? query : "");
  g_uri_unref(parsed);
  if (!png) {
    finish(request, 400, "Bad Request", "not an icon name", "text/plain");
    return;
  }
  finish(request, 200, "OK", std::move(*png), "image/png");
}

void serve(WebKitURISchemeRequest* request, gpointer) {
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  if (is_icon_uri(uri)) {
    serve_icon(request, uri);
    return;
  }
  const PageAsset* asset = nullptr;
  if (is_page_uri(uri)) asset = find_page_asset(webkit_uri_scheme_request_get_path(request));
  if (!asset) {
    finish(request, 404, "Not Found", std::string("not found: ") + uri, "text/plain");
    return;
  }
  auto body = decompress(*asset);
  if (!body) {
    finish(request, 500, "Internal Server Error", "damaged page file", "text/plain");
    return;
  }
  finish(request, 200, "OK", std::move(*body), asset->mime_type);
}

}  // namespace

bool is_page_uri(const char* uri) {
  if (!uri) return false;
  GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr);
  if (!parsed) return false;
  bool ok = g_strcmp0(g_uri_get_scheme(parsed), kPageScheme) == 0 &&
            g_strcmp0(g_uri_get_host(parsed), kPageHost) == 0 && g_uri_get_port(parsed) == -1 &&
            g_uri_get_userinfo(parsed) == nullptr;
  g_uri_unref(parsed);
  return ok;
}

void register_page_scheme(WebKitWebContext* context) {
  webkit_web_context_register_uri_scheme(context, kPageScheme, serve, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kPageScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kPageScheme);
}

}  // namespace qv::app
