/*
 * Connects WebKit's two carriers of page calls to the router, and serves the page scheme. A scheme
 * request is sorted in serve_request: a POST to the call path goes to serve_call when a router is
 * given, which reads the key and name headers and the body; a GET or HEAD on host "app" is served
 * from the page files; anything else gets 404. Script messages reach on_script_message through the
 * Channel that open_message_channel hangs on the content manager. On both paths the WebKit object
 * is referenced before the Responder is built and released inside its sink, so it stays alive for
 * an answer given later.
 */
#include "shell/carriers.hpp"

#include <libsoup/soup.h>

#include <new>

#include "shell/bridge_script.hpp"
#include "shell/glib_bytes.hpp"
#include "shell/texts.hpp"

namespace tolvo::shell {

namespace {

// Answers a scheme request with a status and a body; `answer`, when given, becomes the
// Tolvo-Answer header that the page's fetch carrier compares with "ok" to choose between parse and
// rejection.
void finish(WebKitURISchemeRequest* request, guint status, std::string_view type, std::string body,
            const char* answer = nullptr) {
  // The size is read before `body` is moved away into the bytes.
  const gint64 size = static_cast<gint64>(body.size());
  g_autoptr(GBytes) bytes = bytes_of(std::move(body));
  g_autoptr(GInputStream) stream = g_memory_input_stream_new_from_bytes(bytes);
  g_autoptr(WebKitURISchemeResponse) response = webkit_uri_scheme_response_new(stream, size);
  webkit_uri_scheme_response_set_status(response, status, nullptr);
  const std::string media_type(type);
  webkit_uri_scheme_response_set_content_type(response, media_type.c_str());
  // The media type as a header too, so that the page's fetch sees it. No content-security policy.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", media_type.c_str());
  if (answer) soup_message_headers_append(headers, "Tolvo-Answer", answer);
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
}

// Reads to the end in 64 KiB chunks; a null stream gives an empty text, and a read error (n < 0)
// ends the loop like the end of the stream, keeping what was read so far.
std::string read_all(GInputStream* stream) {
  std::string out;
  if (!stream) return out;
  char chunk[1 << 16];
  for (;;) {
    gssize n = g_input_stream_read(stream, chunk, sizeof chunk, nullptr, nullptr);
    if (n <= 0) break;
    out.append(chunk, static_cast<std::size_t>(n));
  }
  return out;
}

void serve_call(WebKitURISchemeRequest* request, Router& router, std::string_view window) {
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  const char* key = headers ? soup_message_headers_get_one(headers, "Tolvo-Key") : nullptr;
  const char* call = headers ? soup_message_headers_get_one(headers, "Tolvo-Call") : nullptr;
  g_autofree char* name = call ? g_uri_unescape_string(call, nullptr) : nullptr;
  g_autoptr(GInputStream) body = webkit_uri_scheme_request_get_http_body(request);
  const std::string args = read_all(body);
  // Held until the sink runs, which may be after this returns, while a service such as a dialog
  // keeps the responder; a responder dropped unanswered still runs the sink through its
  // destructor's rejection, so the reference is always released.
  g_object_ref(request);
  Responder responder([request](bool ok, std::string json) {
    finish(request, 200, "application/json", std::move(json), ok ? "ok" : "error");
    g_object_unref(request);
  });
  // A missing key or name header is passed as an empty text, for the router to judge.
  router.route(window, key ? key : "", name ? name : "", args, std::move(responder));
}

// Empty when the property is missing or not a string, so a member of another kind reaches the
// router as empty text.
std::string js_property(JSCValue* object, const char* name) {
  g_autoptr(JSCValue) value = jsc_value_object_get_property(object, name);
  if (!value || !jsc_value_is_string(value)) return {};
  g_autofree char* text = jsc_value_to_string(value);
  return text ? text : "";
}

struct Channel {
  Router& router;
  std::string window;
};

gboolean on_script_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
  auto* channel = static_cast<Channel*>(data);
  JSCContext* js = jsc_value_get_context(value);
  // The context and the reply are both kept until the sink answers; the answer's string is made in
  // this context.
  g_object_ref(js);
  webkit_script_message_reply_ref(reply);
  Responder responder([reply, js](bool ok, std::string json) {
    if (ok) {
      // The page's viaMessage parses this text as JSON; an error's message goes back as text and
      // the page rebuilds the value with its rejection helper.
      g_autoptr(JSCValue) answer = jsc_value_new_string(js, json.c_str());
      webkit_script_message_reply_return_value(reply, answer);
    } else {
      webkit_script_message_reply_return_error_message(reply, json.c_str());
    }
    webkit_script_message_reply_unref(reply);
    g_object_unref(js);
  });
  if (!jsc_value_is_object(value)) {
    responder.reject(texts::not_a_bridge_call);
    return TRUE;
  }
  // Nothing may unwind into WebKit: a call whose arguments cannot even be copied out is refused.
  try {
    const std::string key = js_property(value, "key"), name = js_property(value, "name");
    const std::string args = js_property(value, "args");
    channel->router.route(channel->window, key, name, args, std::move(responder));
  } catch (const std::bad_alloc&) {
    responder.reject_quietly(texts::out_of_memory);
  }
  return TRUE;
}

void serve_request(WebKitURISchemeRequest* request, const PageFiles& pages, Router* calls, std::string_view window) {
  g_autoptr(GUri) uri = g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_NONE, nullptr);
  // Any host but "app" makes every request a 404, calls included.
  const bool ours = uri && g_strcmp0(g_uri_get_host(uri), "app") == 0;
  const std::string path = uri ? g_uri_get_path(uri) : "";
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  // A request without a method is taken as GET.
  const std::string_view verb = method ? method : "GET";
  // Without a router, a POST to the call path falls through to the 404.
  if (ours && calls && verb == "POST" && path == call_path) return serve_call(request, *calls, window);
  if (ours && (verb == "GET" || verb == "HEAD")) {
    if (auto file = pages.serve(path)) return finish(request, 200, file->media_type, std::move(file->bytes));
  }
  finish(request, 404, "text/plain", std::string(texts::not_found));
}

}  // namespace

void serve_scheme_request(WebKitURISchemeRequest* request, const PageFiles& pages, Router* calls,
                          std::string_view window) {
  // Nothing may unwind into WebKit. A request that runs out of memory before the router answers it
  // (the body of a call is read here) is answered with the memory text, which the page's bridge
  // takes as the call's rejection.
  try {
    serve_request(request, pages, calls, window);
  } catch (const std::bad_alloc&) {
    // Building the fallback answer may itself run out of memory; it is then given up.
    try {
      finish(request, 503, "text/plain", std::string(texts::out_of_memory), "error");
    } catch (const std::bad_alloc&) {
    }
  }
}

void open_message_channel(WebKitUserContentManager* content, Router& router, std::string window) {
  // Owned by the content manager and deleted with its data; it holds `router` by reference, so the
  // router must outlive the content manager.
  auto* channel = new Channel{router, std::move(window)};
  g_object_set_data_full(G_OBJECT(content), "tolvo-channel", channel,
                         [](gpointer p) { delete static_cast<Channel*>(p); });
  const std::string name(message_channel);
  // The detail in the signal name limits this handler to messages of the tolvo channel.
  g_signal_connect(content, ("script-message-with-reply-received::" + name).c_str(), G_CALLBACK(on_script_message),
                   channel);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, name.c_str(), nullptr);
}

}  // namespace tolvo::shell
