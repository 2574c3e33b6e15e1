#pragma once

#include <functional>

namespace nivra {

// The thread that owns the window. Work posted from any thread runs there, in
// the order it was posted.
class MainLoop {
  public:
    virtual ~MainLoop() = default;
    virtual void post(std::function<void()> task) = 0;
};

}  // namespace nivra
