/*
 * Supplies the start-up probe's parts: the goal read from the variable, the page script that times
 * the page and posts its report, and the two exits that print timings to standard output. The page
 * report's lines are merged by time with the host's startup_trace marks. Both exits flush stdout
 * and leave through _Exit(0), which skips destructors and exit handlers, so no normal shutdown
 * runs after the last line.
 */
#include "app/startup_probe.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "common/startup_trace.hpp"
#include "shell/web_window.hpp"

namespace nivra::startup_probe {

namespace {

// Drawn means two animation frames after the screen's element appeared: the
// first runs before the frame that shows it, the second once it was shown.
// The baseline page of bench/startup.sh waits the same way.
constexpr std::string_view script_template = R"JS((() => {
  'use strict';
  const origin = performance.timeOrigin;
  const lines = [];
  const at = (step, ms) => { lines.push(`${Math.round((origin + ms) * 1000)} ${step}`); };
  const afterTwoFrames = (then) => requestAnimationFrame(() => requestAnimationFrame(then));
  document.fonts.addEventListener('loadingdone', () => { at('page: fonts loaded', performance.now()); });
  const report = (outcome) => {
    const navigation = performance.getEntriesByType('navigation')[0];
    if (navigation) {
      at('page: index.html received', navigation.responseEnd);
      at('page: DOM content loaded', navigation.domContentLoadedEventEnd);
    }
    for (const entry of performance.getEntriesByType('resource')) {
      at(`page: received ${entry.name.replace(/^.*\//, '')}`, entry.responseEnd);
    }
    for (const entry of [...performance.getEntriesByType('paint'), ...performance.getEntriesByType('mark')]) {
      at(`page: ${entry.name}`, entry.startTime);
    }
    window.webkit.messageHandlers[@HANDLER@].postMessage([outcome, ...lines].join('\n'));
  };
  let loadingSeen = false;
  const observer = new MutationObserver(() => {
    if (!loadingSeen && document.querySelector('.start-loading')) {
      loadingSeen = true;
      at('page: loading screen in the DOM', performance.now());
      afterTwoFrames(() => { at('page: loading screen drawn', performance.now()); });
    }
    const outcome = document.querySelector('.page-home') ? 'home'
      : document.querySelector('.start-screen[role=alert]') ? 'load-error' : undefined;
    if (!outcome) return;
    observer.disconnect();
    at(`page: ${outcome} in the DOM`, performance.now());
    afterTwoFrames(() => { at(`page: ${outcome} drawn`, performance.now()); report(outcome); });
  });
  observer.observe(document, { childList: true, subtree: true });
})();
)JS";

// One timed line of the output, from the host or the page, in wall-clock nanoseconds.
struct Step {
    long long at_ns;
    std::string name;
};

// Writes one output line and ignores the return values of fputs and fputc.
void print(const std::string& line) {
    (void)std::fputs(line.c_str(), stdout);
    (void)std::fputc('\n', stdout);
}

}  // namespace

// A null or empty variable means no probe, and "home" waits for the drawn home page. Any other
// text, "1" included, stops at the first command.
Goal goal_from(const char* variable) {
    if (variable == nullptr) {
        return Goal::None;
    }
    const std::string_view value(variable);
    if (value == "home") {
        return Goal::HomeDrawn;
    }
    return value.empty() ? Goal::None : Goal::FirstCommand;
}

std::string page_script() {
    std::string script(script_template);
    const std::string placeholder = "@HANDLER@";
    // The handler name goes in as a quoted JavaScript string in place of the placeholder, which
    // appears once in the template.
    script.replace(script.find(placeholder), placeholder.size(),
                   "'" + std::string(shell::startup_probe_handler) + "'");
    return script;
}

void finish_at_first_command() {
    // Prints the wall-clock time of this moment, the page's first command.
    print("first-command " + std::to_string(startup_trace::wall_clock_ns()));
    (void)std::fflush(stdout);
    std::_Exit(0);
}

void finish_with_page_report(std::string_view report) {
    std::vector<Step> steps;
    // Host marks are pushed first, so the stable sort keeps a host step ahead of a page step that
    // has the same nanosecond.
    for (const auto& mark : startup_trace::marks()) {
        steps.push_back({mark.at_ns, mark.step});
    }
    // The first line is the outcome. With no line break, first_break is npos, the loop below never
    // runs, and drawn_ns stays 0.
    const auto first_break = report.find('\n');
    const std::string outcome(report.substr(0, first_break));
    long long drawn_ns = 0;
    // `start` always points at the line break before the next line, and end - start - 1 is that
    // line's length. For the last line end is npos, so substr takes the rest and the loop then
    // stops.
    for (std::size_t start = first_break;
         start != std::string_view::npos && start < report.size();) {
        const std::size_t end = report.find('\n', start + 1);
        const auto line = report.substr(start + 1, end - start - 1);
        start = end;
        long long micros = 0;
        // A line such as "1500 page: home drawn" gives 1500 µs, or 1500000 ns, and the name after
        // the space. A line with no leading number, or with only a number, is skipped.
        const auto [rest, error] = std::from_chars(line.data(), line.data() + line.size(), micros);
        if (error != std::errc() || rest == line.data() + line.size()) {
            continue;
        }
        // rest + 1 skips the single space that separates the number from the name.
        const std::string name(rest + 1, line.data() + line.size());
        steps.push_back({micros * 1000, name});
        // The drawn time is the step named after the outcome, "page: home drawn" for "home"; if
        // that step is absent, the last line reports 0.
        if (name == "page: " + outcome + " drawn") {
            drawn_ns = micros * 1000;
        }
    }
    std::ranges::stable_sort(steps, {}, &Step::at_ns);
    for (const auto& step : steps) {
        print("step " + std::to_string(step.at_ns) + " " + step.name);
    }
    // Any outcome other than "home" prints as "load-error".
    print((outcome == "home" ? "home-drawn " : "load-error ") + std::to_string(drawn_ns));
    (void)std::fflush(stdout);
    std::_Exit(0);
}

}  // namespace nivra::startup_probe
