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
#include "embedded.hpp"
#include "shell/dialog.hpp"
#include "util/os_error.hpp"

namespace tolvo {

namespace {

[[noreturn]] void fail(const std::string& text) {
  std::fprintf(stderr, "tolvo: %s\n", text.c_str());
  std::exit(101);
}

}  // namespace

bool handle_page_call(shell::Invoke& call) {
  AppState* state = call.state.find<AppState>();
  if (!state) {
    call.responder.reject("the application state is missing");
    return true;
  }
  auto answer = dispatch_command(call.command, call.args, *state);
  if (!answer) return false;
  if (answer->ok) call.responder.resolve(std::move(answer->json));
  else call.responder.reject_value(std::move(answer->json));
  return true;
}

namespace {

struct ContextJob {
  shell::PageFiles pages;
  std::optional<shell::Context> context;
  std::string failure;
};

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

std::expected<shell::Context, std::string> build_context_on_thread(shell::PageFiles pages, std::size_t stack_bytes) {
  ContextJob job{pages, std::nullopt, {}};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  int error = pthread_attr_setstacksize(&attributes, stack_bytes);
  pthread_t thread;
  if (error == 0) error = pthread_create(&thread, &attributes, build_context_job, &job);
  pthread_attr_destroy(&attributes);
  if (error != 0) return std::unexpected("unable to create thread with 8MiB stack: " + os_error_text(error));
  if (int waited = pthread_join(thread, nullptr); waited != 0)
    return std::unexpected("failed to wait for the context thread: " + os_error_text(waited));
  if (!job.context)
    return std::unexpected("the context thread failed: " + job.failure +
                           "\ntolvo: the generated application description failed during its creation");
  return std::move(*job.context);
}

std::expected<DecodedIcon, std::string> decode_window_icon(std::span<const unsigned char> png) {
  auto invalid = [](GError* error) {
    std::string text = std::string("icono de ventana inválido: ") + (error ? error->message : "no image");
    g_clear_error(&error);
    return std::unexpected(std::move(text));
  };
  GError* error = nullptr;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", &error);
  if (!loader) return invalid(error);
  const bool read = gdk_pixbuf_loader_write(loader, png.data(), png.size(), &error);
  const bool closed = gdk_pixbuf_loader_close(loader, read ? &error : nullptr);
  GdkPixbuf* image = read && closed ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  if (!image) {
    g_object_unref(loader);
    return invalid(error);
  }
  g_object_ref(image);
  g_object_unref(loader);
  if (!gdk_pixbuf_get_has_alpha(image)) {
    GdkPixbuf* with_alpha = gdk_pixbuf_add_alpha(image, FALSE, 0, 0, 0);
    g_object_unref(image);
    image = with_alpha;
  }
  DecodedIcon icon{gdk_pixbuf_get_width(image), gdk_pixbuf_get_height(image), {}};
  if (gdk_pixbuf_get_bits_per_sample(image) != 8 || gdk_pixbuf_get_n_channels(image) != 4) {
    g_object_unref(image);
    GError* not_rgba = g_error_new_literal(GDK_PIXBUF_ERROR, GDK_PIXBUF_ERROR_UNKNOWN_TYPE, "not 8-bit RGBA");
    return invalid(not_rgba);
  }
  const int stride = gdk_pixbuf_get_rowstride(image);
  const guint8* pixels = gdk_pixbuf_read_pixels(image);
  for (int y = 0; y < icon.height; ++y)
    icon.rgba.append(reinterpret_cast<const char*>(pixels) + static_cast<std::ptrdiff_t>(y) * stride,
                     static_cast<std::size_t>(icon.width) * 4);
  g_object_unref(image);
  return icon;
}

std::expected<void, std::string> set_main_window_icon(shell::App& app) {
  shell::Window* window = app.window("main");
  if (!window) return {};
  auto icon = decode_window_icon(window_icon_png);
  if (!icon) return std::unexpected(icon.error());
  const auto* bytes = reinterpret_cast<const unsigned char*>(icon->rgba.data());
  return window->set_icon({icon->width, icon->height, {bytes, icon->rgba.size()}});
}

void run() {
  shell::Builder builder;
  builder.extension(shell::dialog_service());
  builder.manage<AppState>();
  builder.setup(set_main_window_icon);
  builder.handler(handle_page_call);

  auto context = build_context_on_thread(embedded_page_files());
  if (!context) fail(context.error());

  auto ran = builder.run(std::move(*context));
  if (!ran && ran.error().kind == shell::ShellError::Kind::run) fail("error al ejecutar Tolvo: " + ran.error().text);
  if (!ran) fail(ran.error().text);
}

}  // namespace tolvo
