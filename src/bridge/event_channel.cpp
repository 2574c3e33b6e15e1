/*
 * Collects events from any thread into one pending JSON array and posts one flush to the main loop
 * per batch; the flush swaps the array out and delivers it.
 */
#include "bridge/event_channel.hpp"

#include <string>
#include <utility>

namespace nivra {

EventChannel::EventChannel(MainLoop& main_loop, Deliver deliver)
    : main_loop_(main_loop), deliver_(std::move(deliver)) {}

void EventChannel::emit(std::string_view name, nlohmann::json payload) {
    std::lock_guard lock(mutex_);
    pending_.push_back(nlohmann::json::array({std::string(name), std::move(payload)}));
    // Only the first emit since the last flush posts a task; later emits join that batch.
    if (!flush_posted_) {
        flush_posted_ = true;
        main_loop_.post([this] { flush(); });
    }
}

void EventChannel::flush() {
    nlohmann::json batch = nlohmann::json::array();
    {
        std::lock_guard lock(mutex_);
        std::swap(batch, pending_);
        // Reset under the same lock as the swap, so an emit that races this flush posts a fresh
        // flush.
        flush_posted_ = false;
    }
    deliver_(batch);
}

}  // namespace nivra
