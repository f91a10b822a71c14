#pragma once
// How the web engine is set up to stay light: the environment its processes start with and the
// web context the view is made in. Each choice was measured with bench/webkit_variants and
// bench/memory_breakdown.
#include <webkit2/webkit2.h>

namespace qv::app {

// Sets the environment the window's own process and WebKit's processes start with. Called first,
// before GTK or WebKit are touched. A value the person already set wins.
void prepare_web_engine_environment();

// Called once GTK has opened the display, before the web context is made: ends what
// prepare_web_engine_environment changed for the window's own process alone.
void web_engine_display_opened();

// The web context of the page's view: ephemeral, with the document-viewer cache model and the
// web process's memory-pressure settings. The caller owns the reference.
WebKitWebContext* make_web_context();

}  // namespace qv::app
