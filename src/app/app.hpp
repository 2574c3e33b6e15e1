#pragma once

namespace nivra {

// The whole program: start-up, the window and its event loop. Returns the
// process exit status.
int run(int argc, char** argv);

}  // namespace nivra
