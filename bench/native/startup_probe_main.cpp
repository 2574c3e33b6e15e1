// `nivra` as the start-up benchmark runs it (bench/startup.sh): the same
// program, watched by the probe that NIVRA_STARTUP_PROBE names.
#include <cstdlib>

#include "app/app.hpp"
#include "startup_probe.hpp"

int main(int argc, char** argv) {
    namespace probe = nivra::startup_probe;
    nivra::StartupWatch watch;
    switch (probe::goal_from(std::getenv("NIVRA_STARTUP_PROBE"))) {
        case probe::Goal::FirstCommand:
            watch.on_page_message = [] { probe::finish_at_first_command(); };
            break;
        case probe::Goal::HomeDrawn:
            watch.trace = true;
            watch.page_script = probe::page_script();
            watch.on_page_report = [](const std::string& report) {
                probe::finish_with_page_report(report);
            };
            break;
        case probe::Goal::None:
            break;
    }
    return nivra::run(argc, argv, watch);
}
