#pragma once

#include "common/result.hpp"

// One Nivra per user session: the process registers as the desktop
// application "app.nivra", and a later start hands over to the running one.
namespace nivra::app {

enum class Uniqueness {
    // The normal start: a second start shows the running window instead.
    PerSession,
    // Automation: every start stands alone, without an application object
    // (each test window has its own throwaway data directory, which the data
    // lock still guards).
    PerProcess,
};

enum class Role {
    // This process is Nivra; go on and open the window.
    Primary,
    // Nivra was already running; it has been asked to show its window and
    // this process should exit.
    HandedOver,
};

// Starts the toolkit (fails without a display), names the process, its
// windows and the application after Nivra's identity, and registers with
// the session bus. Without a session bus, or when the running Nivra does
// not answer within seconds, the process goes on as the primary and the data
// directory's lock decides. Once primary, a later start brings the window to
// the front. Main thread.
[[nodiscard]] Result<Role> claim_instance(Uniqueness uniqueness);

}  // namespace nivra::app
