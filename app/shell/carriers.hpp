#pragma once
// Between WebKit and the router: the page scheme (page files, and calls POSTed to the call path) and
// the script message channel. Used by the shell only.
#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

#include "shell/page_files.hpp"
#include "shell/router.hpp"

namespace tolvo::shell {

// Answers one request of the page scheme from `window`: a page file for GET, a call for a POST to the
// call path when `calls` is given, "not found" for anything else.
void serve_scheme_request(WebKitURISchemeRequest* request, const PageFiles& pages, Router* calls,
                          std::string_view window);

// Opens the message channel on a web view's content; its calls go to `router` as from `window`.
void open_message_channel(WebKitUserContentManager* content, Router& router, std::string window);

}  // namespace tolvo::shell
