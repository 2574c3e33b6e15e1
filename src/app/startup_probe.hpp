#pragma once

#include <string>
#include <string_view>

// NIVRA_STARTUP_PROBE: the start-up benchmark's clock (bench/startup.sh).
// The program runs as usual, prints when start-up reached its goal and exits
// at once, writing nothing:
//   "1" or "first-command"  at the page's first command, one line
//                           "first-command <wall-clock ns>";
//   "home"                  once the home page is drawn with the user's
//                           document (or the load-error screen is), one
//                           line "step <ns> <step>" per step of start-up,
//                           host and page, in time order, then
//                           "home-drawn <ns>" or "load-error <ns>".
namespace nivra::startup_probe {

enum class Goal { None, FirstCommand, HomeDrawn };

[[nodiscard]] Goal goal_from(const char* variable);

// The script that watches the page for the goal of `HomeDrawn` and posts
// its report to the window's probe handler.
[[nodiscard]] std::string page_script();

[[noreturn]] void finish_at_first_command();

// `report` is the page script's text: its outcome on the first line, then
// "<wall-clock µs> <step>" per line.
[[noreturn]] void finish_with_page_report(std::string_view report);

}  // namespace nivra::startup_probe
