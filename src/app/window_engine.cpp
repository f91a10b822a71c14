#include "window_engine.hpp"

#include <dlfcn.h>
#include <gdk/gdkx.h>
#include <glib.h>

#include <cstdio>
#include <cstdlib>

namespace qv::app {

namespace {

// Whether the window's own process was kept from loading a GL driver (see below).
bool gl_kept_out = false;

constexpr const char* kEglVendors = "__EGL_VENDOR_LIBRARY_FILENAMES";

bool is_set(const char* name) {
  return std::getenv(name) != nullptr;
}

// GDK picks Wayland when the session names one, unless told to use X11.
bool starts_on_x11() {
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const char* backend = std::getenv("GDK_BACKEND");
  return (backend && g_str_has_prefix(backend, "x11")) || !wayland || !*wayland;
}

// The web process's memory-pressure settings, for measuring them:
// QV_WEB_MEMORY_LIMIT_MB=N[:conservative:strict:poll seconds]. Unset, WebKit's own apply.
WebKitMemoryPressureSettings* memory_pressure_settings() {
  const char* given = std::getenv("QV_WEB_MEMORY_LIMIT_MB");
  if (!given || !*given) return nullptr;
  unsigned limit = 0;
  double conservative = 0.33, strict = 0.5, poll = 30;
  if (std::sscanf(given, "%u:%lf:%lf:%lf", &limit, &conservative, &strict, &poll) < 1 || limit == 0)
    return nullptr;
  WebKitMemoryPressureSettings* settings = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_memory_limit(settings, limit);
  webkit_memory_pressure_settings_set_strict_threshold(settings, strict);
  webkit_memory_pressure_settings_set_conservative_threshold(settings, conservative);
  webkit_memory_pressure_settings_set_poll_interval(settings, poll);
  return settings;
}

}  // namespace

void prepare_web_engine_environment() {
  // The page's code runs for a few milliseconds each second. JavaScriptCore's top compiler tier
  // (FTL) kept compiling it through the first minutes of a polled page: about 10 MB more web
  // process memory that never came back, and more processor time than the faster code saved.
  // The lower tiers stay; the web process inherits this environment.
  g_setenv("JSC_useFTLJIT", "0", FALSE);

  // The page is drawn by the processor (make_settings turns hardware acceleration off), so the
  // window's own process needs no GL. Yet on X11 GDK opened GLX to rank its visuals and WebKit's
  // window side opened an EGL display: each loaded the GL driver, on a machine without a GPU
  // Mesa's software renderer with its LLVM, about 25 MB of the process's 82 MB PSS. GDK_GL=disable
  // keeps GDK off GL; an EGL vendor list naming no file gives this process an EGL with no driver
  // (WebKit then shows the page without GL). The web process still needs its EGL display, so the
  // vendor list is dropped again once this process has loaded its EGL vendors
  // (web_engine_display_opened), before the web process starts. Under Wayland, where GDK draws
  // through EGL, nothing is changed; nor when the person set either variable.
  if (starts_on_x11() && !is_set("GDK_GL") && !is_set(kEglVendors)) {
    g_setenv("GDK_GL", "disable", TRUE);
    g_setenv(kEglVendors, "/nonexistent/no-egl-vendor.json", TRUE);
    gl_kept_out = true;
  }
}

void web_engine_display_opened() {
  if (!gl_kept_out) return;
  gl_kept_out = false;
  // The EGL dispatcher reads its vendor list once, at its first call: make that call now, while
  // the list is empty. (libEGL is loaded with WebKit; looked up so as not to link it for this.)
  if (GDK_IS_X11_DISPLAY(gdk_display_get_default())) {
    using QueryString = const char* (*)(void* display, int name);
    constexpr int kEglExtensions = 0x3055;
    if (auto query = reinterpret_cast<QueryString>(dlsym(RTLD_DEFAULT, "eglQueryString"))) {
      query(nullptr, kEglExtensions);
    }
  }
  // WebKit's processes start with the person's environment.
  g_unsetenv(kEglVendors);
  g_unsetenv("GDK_GL");
}

WebKitWebContext* make_web_context() {
  // Ephemeral: the view keeps no cache, cookies or local storage on disk; settings live in the
  // settings file alone.
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new_ephemeral();
  WebKitMemoryPressureSettings* pressure = memory_pressure_settings();
  auto* context =
      WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data,
                                      "memory-pressure-settings", pressure, nullptr));
  if (pressure) webkit_memory_pressure_settings_free(pressure);
  g_object_unref(data);
  // One page, loaded once from memory: no resource cache is worth keeping.
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  return context;
}

}  // namespace qv::app
