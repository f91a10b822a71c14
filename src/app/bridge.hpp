#pragma once
// The command bridge inside the web view: the host's message function placed in the page before
// any page script, the script message handler that feeds the dispatcher, and the reply calls.
#include <webkit2/webkit2.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "command_router.hpp"
#include "protocol/dispatcher.hpp"

namespace qv::app {

// Name of the script message handler; the page posts through window.__quorvane_post.
inline constexpr char kMessageHandlerName[] = "quorvane";

// The user script run at document start in the top frame.
std::string host_message_script();

// The script that hands one reply to the page: calls window["_<id>"] with the parsed JSON text
// when it is a function, or writes a console warning naming the missing identifier (the page was
// reloaded while the command ran).
std::string reply_script(std::uint32_t id, std::string json_text);

// Installs the host's message function and routes every message text to `router` on the UI
// thread. The router must live as long as the content manager.
void install_message_handler(WebKitUserContentManager* manager, CommandRouter& router);

// A reply sink for the dispatcher that may be called from any thread: the reply hops to the UI
// thread and runs in `view`. Replies that arrive after the view is gone are dropped.
ReplySink reply_sink_for(WebKitWebView* view);

}  // namespace qv::app
