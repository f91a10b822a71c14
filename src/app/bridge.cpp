#include "bridge.hpp"

#include <iostream>
#include <memory>

namespace qv::app {

std::string host_message_script() {
  std::string script = "window.__quorvane_post = (message) => window.webkit.messageHandlers.";
  script.append(kMessageHandlerName);
  script.append(".postMessage(JSON.stringify(message));");
  return script;
}

namespace {

// The first character at or after `from` that a single-quoted literal must escape, or npos.
size_t next_to_escape(const std::string& text, size_t from) {
  for (size_t i = from; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\\' || c == '\'' || c == '\n' || c == '\r') return i;
  }
  return std::string::npos;
}

}  // namespace

// The answer goes in as a string literal read with JSON.parse rather than as a literal object in
// the script: WebKit compiles every reply script afresh, and with the process list written as code
// the web process spent half as long again on each refresh. Inside single quotes only the
// backslash, the quote and line ends need escaping (JSON text has no raw line ends, but nothing
// here relies on that).
std::string reply_script(std::uint32_t id, std::string json_text) {
  const std::string name = "_" + std::to_string(id);
  std::string head = "(() => { const f = window[\"" + name + "\"]; ";
  head.append("if (typeof f === \"function\") f(JSON.parse('");
  std::string tail = "')); else console.warn(\"Callback " + name;
  tail.append(" not found: the page was reloaded\"); })();");
  size_t next = next_to_escape(json_text, 0);
  if (next == std::string::npos) {
    // Nothing to escape (the usual case): the call is written around the answer where it lies,
    // so a large answer (the process table) is moved along once instead of copied.
    json_text.reserve(json_text.size() + head.size() + tail.size());
    json_text.insert(0, head);
    json_text.append(tail);
    return json_text;
  }
  std::string script = std::move(head);
  script.reserve(json_text.size() + json_text.size() / 16 + tail.size() + 160);
  size_t done = 0;
  while (next != std::string::npos) {
    script.append(json_text, done, next - done);  // the run that needs no escaping
    char c = json_text[next];
    script.push_back('\\');
    script.push_back(c == '\n' ? 'n' : c == '\r' ? 'r' : c);
    done = next + 1;
    next = next_to_escape(json_text, done);
  }
  script.append(json_text, done, std::string::npos);
  script.append(tail);
  return script;
}

namespace {

// The page side of a reply, run with the arguments `id` (the reply's identifier) and `text` (the
// answer as JSON text); the same as what reply_script writes around one answer.
constexpr char kReplyFunctionBody[] =
    "const f = window[\"_\" + id]; "
    "if (typeof f === \"function\") f(JSON.parse(text)); "
    "else console.warn(\"Callback _\" + id + \" not found: the page was reloaded\");";

void on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto* router = static_cast<CommandRouter*>(data);
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  // The host's message function posts JSON text; anything else posted on the channel is turned
  // into JSON here so the router can judge (and drop) it like any malformed message.
  gchar* text =
      jsc_value_is_string(value) ? jsc_value_to_string(value) : jsc_value_to_json(value, 0);
  router->handle(text ? text : "");
  g_free(text);
}

// The view the replies run in. Cleared by GObject when the view is finalised; created, read and
// destroyed only on the UI thread (the dispatcher and the queued replies that hold it live there).
struct ReplyTarget {
  WebKitWebView* view = nullptr;
  ~ReplyTarget() {
    if (view) g_object_remove_weak_pointer(G_OBJECT(view), reinterpret_cast<gpointer*>(&view));
  }
};

struct PendingReply {
  std::shared_ptr<ReplyTarget> target;
  std::uint32_t id;
  std::string json_text;
};

gboolean run_reply(gpointer data) {
  auto* reply = static_cast<PendingReply*>(data);
  WebKitWebView* view = reply->target->view;
  if (!view) return G_SOURCE_REMOVE;
  if (g_utf8_validate(reply->json_text.data(), static_cast<gssize>(reply->json_text.size()),
                      nullptr)) {
    // The same function text for every reply, with the identifier and the answer as its
    // arguments. JavaScriptCore caches compiled programs by their source text: a script
    // written around each answer added an entry (the text and its code) for every reply, and
    // with several replies a second the web process kept growing while a page polled.
    GVariantDict arguments;
    g_variant_dict_init(&arguments, nullptr);
    g_variant_dict_insert_value(&arguments, "id", g_variant_new_uint32(reply->id));
    g_variant_dict_insert_value(
        &arguments, "text",
        g_variant_new_take_string(g_strndup(reply->json_text.data(), reply->json_text.size())));
    // WebKit only borrows the arguments (it neither sinks nor frees them), so the reference is
    // ours to drop: left floating, each reply's variant and its serialised copy of the answer
    // stayed in the program for good, most of a megabyte a minute on the processes page.
    GVariant* args = g_variant_ref_sink(g_variant_dict_end(&arguments));
    webkit_web_view_call_async_javascript_function(view, kReplyFunctionBody, -1, args, nullptr,
                                                   nullptr, nullptr, nullptr, nullptr);
    g_variant_unref(args);
  } else {
    // GVariant strings must be UTF-8; such an answer still reaches the page as a script.
    std::string script = reply_script(reply->id, std::move(reply->json_text));
    webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()),
                                        nullptr, nullptr, nullptr, nullptr, nullptr);
  }
  return G_SOURCE_REMOVE;
}

void free_reply(gpointer data) {
  delete static_cast<PendingReply*>(data);
}

}  // namespace

void install_message_handler(WebKitUserContentManager* manager, CommandRouter& router) {
  std::string source = host_message_script();
  WebKitUserScript* script =
      webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);

  std::string signal = "script-message-received::";
  signal.append(kMessageHandlerName);
  g_signal_connect(manager, signal.c_str(), G_CALLBACK(on_script_message), &router);
  if (!webkit_user_content_manager_register_script_message_handler(manager, kMessageHandlerName)) {
    std::cerr << "quorvane: could not register the script message handler\n";
  }
}

ReplySink reply_sink_for(WebKitWebView* view) {
  auto target = std::make_shared<ReplyTarget>();
  target->view = view;
  g_object_add_weak_pointer(G_OBJECT(view), reinterpret_cast<gpointer*>(&target->view));
  return [target](std::uint32_t id, std::string json_text) {
    // Always queued on the UI thread's main context, never run here: from a worker the call
    // must not touch the view, and idle sources of one priority run in the order they were
    // added, so replies reach the page in completion order.
    g_idle_add_full(G_PRIORITY_DEFAULT, run_reply,
                    new PendingReply{target, id, std::move(json_text)}, free_reply);
  };
}

}  // namespace qv::app
