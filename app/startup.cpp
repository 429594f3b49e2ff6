/*
 * Starts the program. A shell builder gets the dialog service, a store for AppState, the set-up
 * hook that sets the window icon, and the page-call handler. The application description is then
 * built on a thread with its own stack size and handed to builder.run. Every start-up failure
 * writes the prefixed text to standard error and exits with startup_failure_status. Each page call
 * reaches handle_page_call, which takes AppState from the call's store and passes the command to
 * dispatch_command.
 */
#include "startup.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>

#include "app_context.hpp"
#include "commands/app_state.hpp"
#include "commands/dispatch.hpp"
#include "commands/file_size_limit.hpp"
#include "embedded.hpp"
#include "shell/dialog.hpp"
#include "startup_texts.hpp"
#include "util/os_error.hpp"

namespace tolvo {

namespace {

// The prefix and newline are added once, so a text of two lines must carry the prefix on its
// second line itself, as context_thread_failed does.
[[noreturn]] void exit_with_startup_failure(const std::string& text) {
  const std::string line = std::string(texts::failure_prefix) + text + "\n";
  std::fputs(line.c_str(), stderr);
  std::exit(startup_failure_status);
}

}  // namespace

// Returns false only when dispatch_command gives no answer. Every other path has resolved or
// rejected the call before returning true.
bool handle_page_call(shell::Invoke& call) {
  AppState* state = call.state.find<AppState>();
  if (!state) {
    call.responder.reject(texts::state_missing);
    return true;
  }
  auto answer = dispatch_command(call.command, call.args, *state);
  if (!answer) return false;
  if (answer->ok)
    call.responder.resolve(std::move(answer->json));
  else
    call.responder.reject_value(std::move(answer->json));
  return true;
}

namespace {

// The builder thread fills this and the caller reads it only after pthread_join, which orders the
// thread's writes before those reads.
struct ContextJob {
  shell::PageFiles pages;
  std::optional<shell::Context> context;
  std::string failure;
};

// The catch keeps any std::exception from leaving the thread function, where it would end the
// process. Its what() text becomes the caller's failure text.
void* build_context_job(void* data) {
  pthread_setname_np(pthread_self(), "tolvo-context");
  auto* job = static_cast<ContextJob*>(data);
  try {
    job->context = build_app_context(job->pages);
  } catch (const std::exception& e) {
    job->failure = e.what();
  }
  return nullptr;
}

}  // namespace

Result<shell::Context> build_context_on_thread(shell::PageFiles pages, std::size_t stack_bytes) {
  ContextJob job{pages, std::nullopt, {}};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  // If the stack size is refused, no thread is created and that error takes the same
  // creation-failure path.
  int error = pthread_attr_setstacksize(&attributes, stack_bytes);
  pthread_t thread;
  if (error == 0) error = pthread_create(&thread, &attributes, build_context_job, &job);
  pthread_attr_destroy(&attributes);
  if (error != 0) return fail(texts::context_thread_not_created(os_error_text(error)));
  if (int waited = pthread_join(thread, nullptr); waited != 0)
    return fail(texts::context_thread_not_joined(os_error_text(waited)));
  // An empty context means the build threw, and failure holds the exception's text.
  if (!job.context) return fail(texts::context_thread_failed(job.failure));
  return std::move(*job.context);
}

// Adds an alpha channel when the image has none and copies each row without its padding. A 128 by
// 128 image gives 128 rows of 512 bytes, whatever the row stride.
Result<DecodedIcon> decode_window_icon(std::span<const unsigned char> png) {
  auto invalid = [](std::string_view why) { return fail(texts::invalid_window_icon(why)); };
  g_autoptr(GError) error = nullptr;
  g_autoptr(GdkPixbufLoader) loader = gdk_pixbuf_loader_new_with_type("png", &error);
  if (!loader) return invalid(error ? error->message : texts::no_icon_image);
  const bool read = gdk_pixbuf_loader_write(loader, png.data(), png.size(), &error);
  // The close error is collected only after a successful write, so the GError is set at most once.
  const bool closed = gdk_pixbuf_loader_close(loader, read ? &error : nullptr);
  GdkPixbuf* decoded = read && closed ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;  // the loader's
  if (!decoded) return invalid(error ? error->message : texts::no_icon_image);
  // The loader keeps its own pixbuf, so it is either referenced or copied with alpha, and
  // g_autoptr releases only this reference.
  g_autoptr(GdkPixbuf) image = gdk_pixbuf_get_has_alpha(decoded) ? GDK_PIXBUF(g_object_ref(decoded))
                                                                 : gdk_pixbuf_add_alpha(decoded, FALSE, 0, 0, 0);
  if (gdk_pixbuf_get_bits_per_sample(image) != 8 || gdk_pixbuf_get_n_channels(image) != 4)
    return invalid(texts::icon_not_rgba);
  DecodedIcon icon{gdk_pixbuf_get_width(image), gdk_pixbuf_get_height(image), {}};
  const int stride = gdk_pixbuf_get_rowstride(image);
  const guint8* pixels = gdk_pixbuf_read_pixels(image);
  for (int y = 0; y < icon.height; ++y)
    icon.rgba.append(reinterpret_cast<const char*>(pixels) + static_cast<std::ptrdiff_t>(y) * stride,
                     static_cast<std::size_t>(icon.width) * 4);
  return icon;
}

Result<void> set_main_window_icon(shell::App& app) {
  shell::Window* window = app.window("main");
  // A shell with no window named "main" is not a failure: the hook does nothing.
  if (!window) return {};
  const DecodedIcon icon = TRY(decode_window_icon(window_icon_png));
  const auto* bytes = reinterpret_cast<const unsigned char*>(icon.rgba.data());
  return window->set_icon({icon.width, icon.height, {bytes, icon.rgba.size()}});
}

void run() {
  treat_file_size_signal_as_write_error();
  shell::Builder builder;
  builder.extension(shell::dialog_service());
  builder.manage<AppState>();
  builder.setup(set_main_window_icon);
  builder.handler(handle_page_call);

  auto context = build_context_on_thread(embedded_page_files());
  if (!context) exit_with_startup_failure(context.error());

  auto ran = builder.run(std::move(*context));
  // A failure of the run itself is wrapped in run_failed. Other shell errors are written as they
  // come.
  if (!ran && ran.error().kind == shell::ShellError::Kind::Run)
    exit_with_startup_failure(texts::run_failed(ran.error().text));
  if (!ran) exit_with_startup_failure(ran.error().text);
}

}  // namespace tolvo
