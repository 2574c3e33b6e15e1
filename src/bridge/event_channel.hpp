#pragma once

#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

#include "bridge/main_loop.hpp"

namespace nivra {

// Host-to-page events. `emit` may be called from any thread; events reach
// the page in the order they were emitted, batched into one delivery per
// main-loop pass.
class EventChannel {
  public:
    // Runs on the main thread with a JSON array of [name, payload] pairs.
    using Deliver = std::function<void(const nlohmann::json& batch)>;

    EventChannel(MainLoop& main_loop, Deliver deliver);

    void emit(std::string_view name, nlohmann::json payload);

  private:
    void flush();

    MainLoop& main_loop_;
    Deliver deliver_;
    std::mutex mutex_;
    nlohmann::json pending_ = nlohmann::json::array();
    bool flush_posted_ = false;
};

}  // namespace nivra
