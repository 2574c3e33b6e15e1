#pragma once

#include <webkit2/webkit2.h>

// The page's alert and confirm questions.
namespace nivra::shell {

// Asks them in a modal message dialog over the window, titled with the
// product name, with the desktop's own OK and Cancel buttons; Escape or
// closing the dialog answers Cancel. Main thread. Not for windows under
// automation, where WebKit keeps the question for the WebDriver alert
// commands.
void ask_script_dialogs_over_window(WebKitWebView* view);

}  // namespace nivra::shell
