/*
 * Implements the dialog service's three calls with GTK: dialog.message and dialog.confirm share
 * show_message_box, and dialog.open uses show_picker. Each reads its text arguments, moves the
 * call's responder into a Pending attached to the dialog, shows the dialog and returns at once,
 * and answers from the response signal. When the dialog is freed, so is the Pending; a responder
 * still unanswered then rejects on its own. In the automation build the picker answers at once
 * from TOLVO_TEST_FOLDER.
 */
#include "shell/dialog.hpp"

#include <gtk/gtk.h>
#include <boost/json/serialize.hpp>
#include <boost/json/string.hpp>

#include <optional>

#include "shell/build_kind.hpp"
#include "shell/texts.hpp"

namespace tolvo::shell {

namespace {

namespace bj = boost::json;

using TextArg = Result<std::optional<std::string>>;

// A text member of the call's arguments: none when absent or null, an error text when of another kind.
TextArg text_arg(const ShellCall& call, std::string_view key) {
  // as_object relies on the router having checked that the arguments are an object before any
  // service call.
  const bj::value* value = call.args.as_object().if_contains(key);
  if (!value || value->is_null()) return std::nullopt;
  if (const bj::string* s = value->if_string()) return std::string(*s);
  return fail(texts::dialog_argument_not_text(key));
}

GtkWindow* parent_of(App& app, const ShellCall& call) {
  Window* window = app.window(call.window);
  return window ? window->gtk_window() : nullptr;
}

// Quotes and escapes the text as a JSON string, e.g. /tmp/a"b becomes "/tmp/a\"b".
std::string json_text(std::string_view text) { return bj::serialize(bj::string(text)); }

// A shown dialog's call, kept with the dialog until the user answers.
struct Pending {
  Responder responder;
  bool question;
};

void show_message_box(App& app, ShellCall& call, bool question) {
  // Both are checked before anything is shown: a non-text title refuses the call even when the
  // text is good.
  const TextArg text = text_arg(call, "text");
  const TextArg title = text_arg(call, "title");
  if (!text) return call.responder.reject(text.error());
  if (!title) return call.responder.reject(title.error());
  // The text goes through "%s", so a % in it is not read as a format.
  GtkWidget* dialog = gtk_message_dialog_new(
      parent_of(app, call), GTK_DIALOG_DESTROY_WITH_PARENT, question ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_INFO,
      question ? GTK_BUTTONS_OK_CANCEL : GTK_BUTTONS_OK, "%s", text->value_or("").c_str());
  // Modal keeps the window from taking input meanwhile; the loop itself runs on, so nothing nests.
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  // An absent or null title leaves the dialog's default title.
  if (*title) gtk_window_set_title(GTK_WINDOW(dialog), (*title)->c_str());
  if (question) gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  // Moved out of the call, so the router's ShellCall holds no answer to give when this returns.
  auto* pending = new Pending{std::move(call.responder), question};
  // Deleted with the dialog; a call still unanswered then is rejected by its responder.
  g_object_set_data_full(G_OBJECT(dialog), "tolvo-pending", pending,
                         [](gpointer p) { delete static_cast<Pending*>(p); });
  g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* shown, int response, gpointer data) {
                     auto* p = static_cast<Pending*>(data);
                     // A question answers true only for OK; Cancel, closing the box or any other
                     // response gives false. A message box answers null whatever the response.
                     if (p->question)
                       p->responder.resolve(response == GTK_RESPONSE_OK ? "true" : "false");
                     else
                       p->responder.resolve("null");
                     // The Pending is deleted with the dialog, after its responder has answered,
                     // so nothing is answered twice.
                     gtk_widget_destroy(GTK_WIDGET(shown));
                   }),
                   pending);
  gtk_widget_show(dialog);
}

void show_picker(App& app, ShellCall& call) {
  // This answer skips the argument checks: any title is accepted, and an unset or empty variable
  // answers null, as a cancel would.
  if (this_build.picker_answer_from_environment) {
    const char* folder = g_getenv("TOLVO_TEST_FOLDER");
    return call.responder.resolve(folder && *folder ? json_text(folder) : "null");
  }
  const TextArg title = text_arg(call, "title");
  if (!title) return call.responder.reject(title.error());
  const bj::value* directory = call.args.as_object().if_contains("directory");
  // Only a true boolean picks a folder; a missing member or any other value picks a file.
  const bool folder = directory && directory->is_bool() && directory->get_bool();
  GtkFileChooserNative* picker = gtk_file_chooser_native_new(
      *title ? (*title)->c_str() : nullptr, parent_of(app, call),
      folder ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(picker), TRUE);
  auto* pending = new Pending{std::move(call.responder), false};
  g_object_set_data_full(G_OBJECT(picker), "tolvo-pending", pending,
                         [](gpointer p) { delete static_cast<Pending*>(p); });
  g_signal_connect(picker, "response", G_CALLBACK(+[](GtkNativeDialog* shown, int response, gpointer data) {
                     auto* p = static_cast<Pending*>(data);
                     // A filename is asked for only on accept; any other response answers null.
                     g_autofree char* path = response == GTK_RESPONSE_ACCEPT
                                                 ? gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(shown))
                                                 : nullptr;
                     if (!path)
                       p->responder.resolve("null");
                     else if (!g_utf8_validate(path, -1, nullptr))
                       p->responder.reject(texts::chosen_path_not_utf8);
                     else
                       p->responder.resolve(json_text(path));
                     // The picker is not a widget; this releases the reference returned at
                     // creation, and the Pending goes when the picker is freed.
                     g_object_unref(shown);
                   }),
                   pending);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(picker));
}

}  // namespace

// Each op holds `app` by reference, so the App must outlive the router's ops; the router's grants
// decide which windows may make these calls.
Extension dialog_service() {
  return {"dialog", [](App& app, Router& router) {
            router.add_op("dialog.message", [&app](ShellCall& call) { show_message_box(app, call, false); });
            router.add_op("dialog.confirm", [&app](ShellCall& call) { show_message_box(app, call, true); });
            router.add_op("dialog.open", [&app](ShellCall& call) { show_picker(app, call); });
          }};
}

}  // namespace tolvo::shell
