#pragma once
// What the automation build, the one that WebKitWebDriver drives in the page tests, does differently
// from the shipped shell. This is the only place that reads the build's definition (TOLVO_AUTOMATION,
// set in app/shell/CMakeLists.txt); the shell's sources ask `this_build`. Only the shell's GTK sources
// include this file, and each program links one of the two shell libraries, never both.
namespace tolvo::shell {

struct BuildKind {
  // The driver's session asks for the window and its web view, under the driver's control; the shell
  // opens no window of its own at start and runs the set-up hook once the first one exists.
  bool driver_creates_windows;
  // The driver opens about:blank before it loads the page; otherwise only the program's pages load.
  bool blank_page_allowed;
  // The message box and the question are the web view's own alert and confirm, which the driver reads
  // and answers, not the shell's dialogs.
  bool script_dialogs;
  // The folder picker answers with $TOLVO_TEST_FOLDER at once, so that the tests need no file dialog.
  bool picker_answer_from_environment;
  // Every start is a copy of its own, so that a test never hands over to a copy still running.
  bool always_separate_copy;
  // The web inspector's servers that the environment asks of WebKit are left to WebKit.
  bool inspector_from_environment;
};

// The shipped program: the web view loads only the program's pages, offers no inspector and takes no
// driver.
inline constexpr BuildKind shipped_build{};

inline constexpr BuildKind automation_build{
    .driver_creates_windows = true,
    .blank_page_allowed = true,
    .script_dialogs = true,
    .picker_answer_from_environment = true,
    .always_separate_copy = true,
    .inspector_from_environment = true,
};

#ifdef TOLVO_AUTOMATION
inline constexpr BuildKind this_build = automation_build;
#else
inline constexpr BuildKind this_build = shipped_build;
#endif

}  // namespace tolvo::shell
