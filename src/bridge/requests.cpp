/*
 * Tracks stoppable requests by id in a mutex-guarded map. begin enters a request and returns a
 * Ticket that holds its stop_source. stop signals the request only for the window that started it.
 * The Ticket's destructor removes the entry.
 */
#include "bridge/requests.hpp"

#include "bridge/bridge_texts.hpp"

namespace nivra::bridge {

RequestRegistry::Ticket::~Ticket() {
    if (registry_ != nullptr) {
        registry_->end(id_, stop_);
    }
}

Result<RequestRegistry::Ticket> RequestRegistry::begin(std::string_view window,
                                                       std::string_view id) {
    const std::lock_guard lock(mutex_);
    // A duplicate id is refused while the first request runs, so its entry is never replaced.
    if (running_.contains(id)) {
        return failure(texts::request_id_in_use(id));
    }
    std::stop_source stop;
    running_.emplace(std::string(id), Entry{.window = std::string(window), .stop = stop});
    return Ticket(*this, std::string(id), std::move(stop));
}

Result<RequestRegistry::Stopped> RequestRegistry::stop(std::string_view window,
                                                       std::string_view id) {
    const std::lock_guard lock(mutex_);
    const auto found = running_.find(id);
    if (found == running_.end()) {
        // An unknown id is not an error, so a stop that races the request's end answers finished.
        return Stopped::finished;
    }
    if (found->second.window != window) {
        return failure(texts::request_of_another_window(id));
    }
    found->second.stop.request_stop();
    return Stopped::running;
}

void RequestRegistry::end(const std::string& id, const std::stop_source& stop) {
    const std::lock_guard lock(mutex_);
    if (const auto found = running_.find(id);
        found != running_.end() && found->second.stop == stop) {
        running_.erase(found);
    }
}

}  // namespace nivra::bridge
