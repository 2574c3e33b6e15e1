#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>

#include "common/result.hpp"

namespace nivra::bridge {

// The running requests that pages can stop, by the id each page gave its
// request, with the window that started it. Shared by the bridges of all
// windows; callable from any thread.
class RequestRegistry {
  public:
    // One running request; its id is free again when the ticket goes.
    class Ticket {
      public:
        Ticket(Ticket&& other) noexcept
            : registry_(std::exchange(other.registry_, nullptr)),
              id_(std::move(other.id_)),
              stop_(std::move(other.stop_)) {}
        Ticket& operator=(Ticket&&) = delete;
        Ticket(const Ticket&) = delete;
        Ticket& operator=(const Ticket&) = delete;
        ~Ticket();

        // Requested once the page stops this request.
        [[nodiscard]] std::stop_token token() const { return stop_.get_token(); }
        [[nodiscard]] bool stop_requested() const { return stop_.stop_requested(); }

      private:
        friend class RequestRegistry;
        Ticket(RequestRegistry& registry, std::string id, std::stop_source stop)
            : registry_(&registry), id_(std::move(id)), stop_(std::move(stop)) {}

        RequestRegistry* registry_;  // null once moved from
        std::string id_;
        std::stop_source stop_;
    };

    // What a stop did.
    enum class Stopped : std::uint8_t {
        running,   // the request was running and has been told to stop
        finished,  // no such request is running (finished, or never started)
    };

    RequestRegistry() = default;
    RequestRegistry(const RequestRegistry&) = delete;
    RequestRegistry& operator=(const RequestRegistry&) = delete;

    // Enters a request of `window`; fails while a request with that id runs.
    [[nodiscard]] Result<Ticket> begin(std::string_view window, std::string_view id);

    // Stops the request `id` of `window`. A request of another window is
    // refused and left running.
    [[nodiscard]] Result<Stopped> stop(std::string_view window, std::string_view id);

  private:
    struct Entry {
        std::string window;
        std::stop_source stop;
    };
    void end(const std::string& id, const std::stop_source& stop);

    std::mutex mutex_;
    std::map<std::string, Entry, std::less<>> running_;
};

}  // namespace nivra::bridge
