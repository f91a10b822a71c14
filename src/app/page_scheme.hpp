#pragma once
// Serves the embedded page to the web view under quorvane://app/<path>.
#include <webkit2/webkit2.h>

namespace qv::app {

inline constexpr char kPageScheme[] = "quorvane";
inline constexpr char kPageHost[] = "app";
// The web view's first document.
inline constexpr char kPageStartUri[] = "quorvane://app/index.html";

// True for an address inside the embedded page (scheme and host both match).
bool is_page_uri(const char* uri);

// Registers the scheme on `context` as secure and CORS-enabled (the page's module script is
// loaded with `crossorigin`) and answers every request from the embedded asset table.
void register_page_scheme(WebKitWebContext* context);

}  // namespace qv::app
