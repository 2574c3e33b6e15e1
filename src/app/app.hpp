#pragma once

#include <functional>
#include <string>

namespace nivra {

// Lets a start-up benchmark watch the program from outside the product: only
// the benchmark's own build of the program (bench/native) passes one; `nivra`
// itself runs with none.
struct StartupWatch {
    // Start-up's steps are timed (common/startup_trace.hpp).
    bool trace = false;
    // Called with each message from the page before the bridge serves it.
    std::function<void()> on_page_message;
    // Added to the page when not empty; its report goes to `on_page_report`.
    std::string page_script;
    std::function<void(const std::string& report)> on_page_report;
};

// The whole program: start-up, the window and its event loop. Returns the
// process exit status.
int run(int argc, char** argv, const StartupWatch& watch = {});

}  // namespace nivra
