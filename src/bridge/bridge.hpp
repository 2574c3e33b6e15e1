#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/command.hpp"
#include "bridge/event_channel.hpp"
#include "bridge/main_loop.hpp"
#include "bridge/requests.hpp"
#include "common/result.hpp"
#include "workers/serial_executor.hpp"
#include "workers/thread_pool.hpp"

namespace nivra::bridge {

// Answers one call; always invoked on the main thread, exactly once.
using Reply = std::function<void(Result<nlohmann::json>)>;

// The host's end of the command bridge. A message is the value
// {token, command, args} posted by the page's injected bridge script; only
// messages carrying this launch's token are served.
class Bridge {
  public:
    // `requests` holds the stoppable requests of every window, `window` names
    // this bridge's window among them.
    Bridge(std::string token, std::vector<Command> commands, MainLoop& main_loop, ThreadPool& pool,
           SerialExecutor& store_thread, EventChannel& events,
           std::shared_ptr<RequestRegistry> requests = std::make_shared<RequestRegistry>(),
           std::string window = "main");
    // Stops the pool and shuts the store thread down first (a save under way
    // is finished): their tasks hold this bridge's commands and events, so
    // none may still run once the bridge is gone. Main thread.
    ~Bridge();
    Bridge(const Bridge&) = delete;
    Bridge& operator=(const Bridge&) = delete;

    // Main thread.
    void receive(nlohmann::json message, Reply reply);

  private:
    void dispatch(const Command& command, nlohmann::json args, Reply reply);
    void dispatch_stoppable(const Command& command, nlohmann::json args, Reply reply);
    [[nodiscard]] Result<nlohmann::json> stop_request(const nlohmann::json& args);

    std::string token_;
    std::vector<Command> commands_;
    MainLoop& main_loop_;
    ThreadPool& pool_;
    SerialExecutor& store_thread_;
    Emit emit_;  // into the event channel, which outlives the bridge
    std::shared_ptr<RequestRegistry> requests_;
    std::string window_;
};

}  // namespace nivra::bridge
