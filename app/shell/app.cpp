/*
 * Implements the GTK and WebKit shell behind Builder. Builder gathers extensions, a set-up hook,
 * the command handler and the transport into Impl, and run starts GTK, registers a GtkApplication
 * and enters its loop. On the first activation, start makes one ephemeral, sandboxed web context
 * and installs the extensions. It then either opens the configured windows and runs the hook, or,
 * in the automation build, waits for the driver's session to ask for views. Each view is tied to
 * its GtkShellWindow through object data, so a scheme request can name its window, and records
 * leave Impl::windows on GTK's destroy signal.
 */
#include "shell/app.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstring>
#include <vector>

#include "shell/bridge_script.hpp"
#include "shell/build_kind.hpp"
#include "shell/carriers.hpp"
#include "shell/glib_bytes.hpp"
#include "shell/run_key.hpp"
#include "shell/texts.hpp"

namespace tolvo::shell {

namespace {

// Object-data key under which make_window stores a view's GtkShellWindow; window_of reads it back.
constexpr const char* window_key = "tolvo-window";

std::unexpected<ShellError> shell_error(ShellError::Kind kind, std::string text) {
  return std::unexpected(ShellError{kind, std::move(text)});
}

// Pixel data for GTK, laid out with the row stride GTK computes for the width.
GdkPixbuf* pixbuf_of(const RgbaImage& image) {
  // Refuses a non-positive size or a buffer that is not exactly width*height*4 bytes; for example,
  // a 32x32 image must bring 4,096 bytes.
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4)
    return nullptr;
  // GTK may pad rows, so the stride can exceed width*4. Each source row is copied to the start of
  // its padded slot, and the padding stays zero.
  const int stride = gdk_pixbuf_calculate_rowstride(GDK_COLORSPACE_RGB, TRUE, 8, image.width, image.height);
  if (stride <= 0) return nullptr;
  std::string rows(static_cast<std::size_t>(stride) * static_cast<std::size_t>(image.height), '\0');
  for (int y = 0; y < image.height; ++y)
    std::memcpy(rows.data() + static_cast<std::size_t>(y) * stride,
                image.rgba.data() + static_cast<std::size_t>(y) * image.width * 4,
                static_cast<std::size_t>(image.width) * 4);
  g_autoptr(GBytes) bytes = bytes_of(std::move(rows));
  return gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, image.width, image.height, stride);
}

class GtkShellWindow final : public Window {
 public:
  GtkShellWindow(std::string label, GtkWidget* window, WebKitWebView* view)
      : label_(std::move(label)), window_(window), view_(view) {}
  const std::string& label() const override { return label_; }
  GtkWindow* gtk_window() const override { return GTK_WINDOW(window_); }
  WebKitWebView* view() const { return view_; }
  Result<void> set_icon(const RgbaImage& image) override {
    g_autoptr(GdkPixbuf) pixbuf = pixbuf_of(image);
    // A null pixbuf means the image failed pixbuf_of's checks; the window keeps its current icon.
    if (!pixbuf) return fail(std::string(texts::icon_size_mismatch));
    gtk_window_set_icon(GTK_WINDOW(window_), pixbuf);
    return {};
  }

 private:
  std::string label_;
  GtkWidget* window_;
  WebKitWebView* view_;
};

}  // namespace

// Holds all of Builder's state and is also the App that hooks and extensions receive. key_error
// keeps a failed run key so that run can report it before touching GTK.
struct Builder::Impl final : App {
  Router router;
  std::string key_error;
  std::vector<Extension> extensions;
  SetupHook setup_hook;
  Transport transport = Transport::Fetch;
  bool serve_both = false;
  Context context;
  std::string bridge_script;
  GtkApplication* gtk = nullptr;
  WebKitWebContext* web = nullptr;
  std::vector<std::unique_ptr<GtkShellWindow>> windows;
  bool started = false;
  std::optional<std::string> setup_error;

  // Without a key, the router gets an empty string; run refuses to start while key_error is set.
  explicit Impl(Result<std::string> key) : router(key ? *key : std::string()) {
    if (!key) key_error = key.error();
  }

  // A carrier is served only when a bridge script exists, that is, when global_api is on. It is
  // then served if it is the chosen transport, or in every case when serve_both is set.
  bool serves(Transport carrier) const { return bridge_script.size() && (serve_both || transport == carrier); }

  // Linear search by label; returns the first match, or null.
  Window* window(std::string_view label) override {
    for (auto& w : windows)
      if (w->label() == label) return w.get();
    return nullptr;
  }
  StateStore& state() override { return router.state(); }

  GtkShellWindow* window_of(WebKitWebView* view) {
    // Null for a null view or for one that make_window never tagged.
    return view ? static_cast<GtkShellWindow*>(g_object_get_data(G_OBJECT(view), window_key)) : nullptr;
  }

  static void on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    GtkShellWindow* from = self->window_of(webkit_uri_scheme_request_get_web_view(request));
    // The router is passed only while Fetch is served, null otherwise; a request from an untagged
    // view carries an empty label.
    serve_scheme_request(request, self->context.pages, self->serves(Transport::Fetch) ? &self->router : nullptr,
                         from ? std::string_view(from->label()) : std::string_view());
  }

  // -- what the web view may do: only our own pages, no new windows, no downloads
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer) {
    switch (type) {
      case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
        auto* action =
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        const std::string_view uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        // Allows only URIs that start with page_origin followed by "/", plus about:blank in builds
        // that permit it. page_origin followed by "/index.html" passes; page_origin alone does
        // not.
        const bool allowed =
            uri.starts_with(std::string(page_origin) + "/") || (this_build.blank_page_allowed && uri == "about:blank");
        if (allowed)
          webkit_policy_decision_use(decision);
        else
          webkit_policy_decision_ignore(decision);
        // Returning TRUE means this handler has decided, so WebKit's default handling does not
        // run.
        return TRUE;
      }
      case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION: webkit_policy_decision_ignore(decision); return TRUE;
      case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
        // Responses of a MIME type WebKit cannot show are ignored; all others fall back to the
        // default by returning FALSE.
        if (!webkit_response_policy_decision_is_mime_type_supported(WEBKIT_RESPONSE_POLICY_DECISION(decision))) {
          webkit_policy_decision_ignore(decision);
          return TRUE;
        }
        return FALSE;
    }
    return FALSE;
  }

  // Returning null refuses every new web view the page asks for.
  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

  // Any download that still starts is cancelled at once.
  static void on_download(WebKitWebContext*, WebKitDownload* download, gpointer) { webkit_download_cancel(download); }

  void make_web_context() {
    // An ephemeral data manager keeps no cookies or storage between runs.
    g_autoptr(WebKitWebsiteDataManager) data = webkit_website_data_manager_new_ephemeral();
    web = webkit_web_context_new_with_website_data_manager(data);
    webkit_web_context_set_cache_model(web, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    // The page needs nothing from the file system: its files come through the scheme below.
    webkit_web_context_set_sandbox_enabled(web, TRUE);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(web);
    const std::string scheme(page_scheme);
    // The page scheme is registered as secure and CORS-enabled, and every request under it goes to
    // on_scheme_request with this Impl as its data.
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
    webkit_web_context_register_uri_scheme(web, scheme.c_str(), on_scheme_request, this, nullptr);
    g_signal_connect(web, "download-started", G_CALLBACK(on_download), nullptr);
    // Only the automation build accepts a driver; each session it starts is handed to
    // on_automation_started.
    if (this_build.driver_creates_windows) {
      webkit_web_context_set_automation_allowed(web, TRUE);
      g_signal_connect(web, "automation-started", G_CALLBACK(on_automation_started), this);
    }
  }

  WebKitWebView* make_view() {
    g_autoptr(WebKitUserContentManager) content = webkit_user_content_manager_new();
    // The bridge script is injected into the top frame at document start, before the page's own
    // scripts; with global_api off there is none.
    if (!bridge_script.empty()) {
      g_autoptr(WebKitUserScript) script =
          webkit_user_script_new(bridge_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                 WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
      webkit_user_content_manager_add_script(content, script);
    }
    g_autoptr(WebKitSettings) settings = webkit_settings_new();
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    const gboolean automated = this_build.driver_creates_windows;
    // The view takes the shared context, its own content manager and settings without developer
    // tools; automation builds mark it as driven.
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web, "user-content-manager", content,
                                              "settings", settings, "is-controlled-by-automation", automated, nullptr));
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), this);
    g_signal_connect(view, "create", G_CALLBACK(on_create), this);
    return view;
  }

  GtkShellWindow& make_window(const WindowConfig& config, WebKitWebView* view) {
    GtkWidget* widget = gtk_application_window_new(gtk);
    GtkWindow* window = GTK_WINDOW(widget);
    gtk_window_set_title(window, config.title.c_str());
    gtk_window_set_default_size(window, static_cast<int>(config.width), static_cast<int>(config.height));
    gtk_window_set_resizable(window, config.resizable);
    gtk_window_set_decorated(window, config.decorated);
    if (config.centered) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    if (config.maximized) gtk_window_maximize(window);
    if (config.fullscreen) gtk_window_fullscreen(window);
    gtk_container_add(GTK_CONTAINER(widget), GTK_WIDGET(view));

    // The unique_ptr keeps the record's address fixed while the vector grows; the pointer stored
    // on the view depends on that.
    auto& made = *windows.emplace_back(std::make_unique<GtkShellWindow>(config.label, widget, view));
    g_object_set_data(G_OBJECT(view), window_key, &made);
    (void)made.set_icon(context.default_icon);
    // The window's record goes when GTK destroys the window.
    g_signal_connect(widget, "destroy", G_CALLBACK(+[](GtkWidget* w, gpointer data) {
                       // Matches the record by widget pointer, not by label.
                       auto* self = static_cast<Impl*>(data);
                       std::erase_if(self->windows,
                                     [w](const auto& entry) { return GTK_WIDGET(entry->gtk_window()) == w; });
                     }),
                     this);

    // The message channel is opened per view, because each view has its own content manager.
    if (serves(Transport::Message))
      open_message_channel(webkit_web_view_get_user_content_manager(view), router, config.label);
    if (config.visible) gtk_widget_show_all(widget);
    return made;
  }

  void run_setup() {
    if (!setup_hook) return;
    // The hook is moved out first, so it runs at most once, whether start or the first automation
    // view gets here.
    auto hook = std::exchange(setup_hook, nullptr);
    if (auto done = hook(*this); !done) {
      // On failure, the error is kept for run to report, every window is destroyed and the loop is
      // told to quit.
      setup_error = done.error();
      std::vector<GtkWidget*> open;
      // Widgets are collected first, because each destroy signal erases from windows, which must
      // not change while it is being iterated.
      for (auto& w : windows) open.push_back(GTK_WIDGET(w->gtk_window()));
      for (GtkWidget* w : open) gtk_widget_destroy(w);
      g_application_quit(G_APPLICATION(gtk));
    }
  }

  void start() {
    // The web context must exist before any view is made, and extensions are installed before any
    // window opens.
    make_web_context();
    for (auto& extension : extensions) extension.install(*this, router);
    if (this_build.driver_creates_windows) {
      // The driver's session creates the window; until then the application waits for it.
      g_application_hold(G_APPLICATION(gtk));
      return;
    }
    // Windows open in configuration order; each loads page_origin, then "/", then its page.
    for (const WindowConfig& config : context.config.windows) {
      GtkShellWindow& made = make_window(config, make_view());
      webkit_web_view_load_uri(made.view(), (std::string(page_origin) + "/" + config.page).c_str());
    }
    // The hook runs after every configured window exists, so it can look them up through
    // window(label).
    run_setup();
  }

  static void on_activate(GtkApplication*, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    // The first activation starts the application; later ones, such as a second launch of a unique
    // application, only raise the existing windows.
    if (!self->started) {
      self->started = true;
      return self->start();
    }
    // A second start: show the running copy's windows; nothing else changes.
    for (auto& w : self->windows) gtk_window_present(w->gtk_window());
  }

  // -- the automation build: the driver's session asks for each window
  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    g_autoptr(WebKitApplicationInfo) info = webkit_application_info_new();
    webkit_application_info_set_name(info, "tolvo-automation");
    const SemVer& v = self->context.package.version;
    webkit_application_info_set_version(info, v.major, v.minor, v.patch);
    webkit_automation_session_set_application_info(session, info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_automation_view), self);
  }

  static WebKitWebView* on_create_automation_view(WebKitAutomationSession*, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    // Each automation view copies the first configured window, or a default one when none is
    // configured. A label already in use gets "-N", N being the current window count: with one
    // window "main", the next becomes "main-1".
    WindowConfig config = self->context.config.windows.empty() ? WindowConfig{} : self->context.config.windows.front();
    if (self->window(config.label)) config.label += "-" + std::to_string(self->windows.size());
    WebKitWebView* view = self->make_view();
    GtkShellWindow& made = self->make_window(config, view);
    // When the page asks to close, the view's top-level window is destroyed.
    g_signal_connect(view, "close", G_CALLBACK(+[](WebKitWebView* v, gpointer) {
                       gtk_widget_destroy(gtk_widget_get_toplevel(GTK_WIDGET(v)));
                     }),
                     nullptr);
    // Only the first automation window runs the hook; its destruction releases the hold taken in
    // start, letting the loop end.
    if (self->windows.size() == 1) {
      g_signal_connect_swapped(made.gtk_window(), "destroy", G_CALLBACK(g_application_release), self->gtk);
      self->run_setup();
    }
    return view;
  }
};

// The key is made once per Builder; a failure is only recorded here and reported by run.
Builder::Builder() : impl_(std::make_unique<Impl>(make_run_key())) {}
Builder::~Builder() {
  // The application exists only if run got as far as creating it.
  if (impl_->gtk) g_object_unref(impl_->gtk);
}

Router& Builder::router() { return impl_->router; }

Builder& Builder::extension(Extension extension) {
  impl_->extensions.push_back(std::move(extension));
  return *this;
}

Builder& Builder::setup(SetupHook hook) {
  impl_->setup_hook = std::move(hook);
  return *this;
}

Builder& Builder::transport(Transport transport, bool serve_both) {
  impl_->transport = transport;
  impl_->serve_both = serve_both;
  return *this;
}

Builder& Builder::handler(CommandHandler handler) {
  impl_->router.set_handler(std::move(handler));
  return *this;
}

Result<void, ShellError> Builder::run(Context context) {
  Impl& self = *impl_;
  // A missing run key stops the start before GTK is touched.
  if (!self.key_error.empty()) return shell_error(ShellError::Kind::Startup, self.key_error);
  if (!this_build.inspector_from_environment) {
    // The shipped program offers no inspector, whatever the environment asks of WebKit.
    g_unsetenv("WEBKIT_INSPECTOR_SERVER");
    g_unsetenv("WEBKIT_INSPECTOR_HTTP_SERVER");
  }
  // The error names the DISPLAY value when one is set and non-empty; otherwise it reports that
  // there is no display.
  if (!gtk_init_check(nullptr, nullptr)) {
    const char* display = g_getenv("DISPLAY");
    std::string text = display && *display ? texts::display_not_opened(display) : std::string(texts::no_display);
    return shell_error(ShellError::Kind::Startup, std::move(text));
  }
  // The identifier is checked before any state is taken from the description, because
  // gtk_application_new needs a valid one.
  if (!g_application_id_is_valid(context.config.identifier.c_str()))
    return shell_error(ShellError::Kind::Startup, texts::invalid_identifier(context.config.identifier));

  self.context = std::move(context);
  // Grants and the bridge script exist only with global_api; without it, the router gets no grants
  // and views get no script.
  self.router.set_grants(self.context.config.global_api ? self.context.grants : std::vector<Grant>{});
  self.bridge_script = self.context.config.global_api
                           ? compose_bridge_script(self.router.key(), self.context.api_scripts, self.transport)
                           : std::string();
  // Builds that always run a separate copy ignore the description's unique flag.
  const bool unique = self.context.config.unique && !this_build.always_separate_copy;
  const GApplicationFlags flags = unique ? G_APPLICATION_DEFAULT_FLAGS : G_APPLICATION_NON_UNIQUE;
  self.gtk = gtk_application_new(self.context.config.identifier.c_str(), flags);
  g_signal_connect(self.gtk, "activate", G_CALLBACK(Impl::on_activate), &self);

  g_autoptr(GError) error = nullptr;
  if (!g_application_register(G_APPLICATION(self.gtk), nullptr, &error))
    return shell_error(ShellError::Kind::Run, error ? std::string(error->message) : std::string(texts::not_registered));
  // GApplication receives only the program name, so the process's real arguments never reach it.
  char name[] = "tolvo";
  char* argv[] = {name, nullptr};
  const int status = g_application_run(G_APPLICATION(self.gtk), 1, argv);
  // A failed set-up hook is reported before the loop's exit status, because the quit it triggers
  // may still end with status zero.
  if (self.setup_error) return shell_error(ShellError::Kind::Setup, texts::setup_failed(*self.setup_error));
  if (status != 0) return shell_error(ShellError::Kind::Run, texts::loop_status(status));
  return {};
}

}  // namespace tolvo::shell
