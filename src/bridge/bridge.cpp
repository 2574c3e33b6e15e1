#include "bridge/bridge.hpp"

#include <algorithm>
#include <memory>
#include <utility>

#include "bridge/bridge_texts.hpp"
#include "bridge/store_thread.hpp"
#include "bridge/token.hpp"
#include "common/callback_guard.hpp"

namespace nivra::bridge {

namespace {

using nlohmann::json;

// Bodies return errors as values; this only keeps a stray exception (a
// broken invariant, memory exhaustion) from ending the process.
template <class Call>
Result<json> run_body(Call&& call) {
    return guarded("a command", std::forward<Call>(call),
                   [] { return Result<json>(failure(std::string(texts::unexpected_failure))); });
}

}  // namespace

Bridge::Bridge(std::string token, std::vector<Command> commands, MainLoop& main_loop,
               ThreadPool& pool, SerialExecutor& store_thread, EventChannel& events,
               std::shared_ptr<RequestRegistry> requests, std::string window)
    : token_(std::move(token)),
      commands_(std::move(commands)),
      main_loop_(main_loop),
      pool_(pool),
      store_thread_(store_thread),
      emit_([&events](std::string_view event, json payload) {
          events.emit(event, std::move(payload));
      }),
      requests_(std::move(requests)),
      window_(std::move(window)) {}

Bridge::~Bridge() {
    pool_.stop();
    store_thread_.shutdown();
}

void Bridge::receive(json message, Reply reply) {
    if (!message.is_object()) {
        reply(failure(std::string(texts::refused_message)));
        return;
    }
    const auto token = message.find("token");
    if (token == message.end() || !token->is_string() ||
        !same_token(token->get_ref<const std::string&>(), token_)) {
        reply(failure(std::string(texts::refused_message)));
        return;
    }
    const auto name = message.find("command");
    if (name == message.end() || !name->is_string()) {
        reply(failure(std::string(texts::malformed_message)));
        return;
    }
    const auto& command_name = name->get_ref<const std::string&>();
    const auto command = std::ranges::find(commands_, command_name, &Command::name);
    if (command == commands_.end()) {
        reply(failure(texts::unknown_command(command_name)));
        return;
    }
    // Moved, not copied: save_data's argument is the whole document.
    const auto args = message.find("args");
    json arguments = args == message.end() ? json::object() : std::move(*args);
    if (auto checked = check_arguments(*command, arguments); !checked) {
        reply(failure(std::move(checked.error())));
        return;
    }
    dispatch(*command, std::move(arguments), std::move(reply));
}

void Bridge::dispatch(const Command& command, json args, Reply reply) {
    if (std::holds_alternative<StopsRequest>(command.body)) {
        reply(stop_request(args));
        return;
    }
    if (std::holds_alternative<StoppableBody>(command.body)) {
        dispatch_stoppable(command, std::move(args), std::move(reply));
        return;
    }
    const auto& body = std::get<Body>(command.body);
    if (command.runs_on == RunsOn::MainThread) {
        reply(run_body([&] { return body(args, emit_); }));
        return;
    }
    if (command.runs_on == RunsOn::StoreThread) {
        // Refused only once the store thread has shut down, after the window.
        (void)run_on_store_thread(
            store_thread_, main_loop_,
            [this, &body, args = std::move(args)] {
                return run_body([&] { return body(args, emit_); });
            },
            std::move(reply));
        return;
    }
    // The reply travels back to the main thread; the command table outlives
    // every task because the bridge stops the pool before it goes.
    pool_.submit([this, &body, args = std::move(args), reply = std::move(reply)]() mutable {
        auto result = std::make_shared<Result<json>>(run_body([&] { return body(args, emit_); }));
        main_loop_.post([reply = std::move(reply), result] { reply(std::move(*result)); });
    });
}

void Bridge::dispatch_stoppable(const Command& command, json args, Reply reply) {
    // Entered now, on the main thread, so a stop that follows at once finds
    // the request even while it still waits for a worker.
    std::shared_ptr<RequestRegistry::Ticket> ticket;
    if (const auto id = args.find(request_id_argument); id != args.end() && id->is_string()) {
        auto begun = requests_->begin(window_, id->get_ref<const std::string&>());
        if (!begun) {
            reply(failure(std::move(begun.error())));
            return;
        }
        ticket = std::make_shared<RequestRegistry::Ticket>(std::move(*begun));
    }
    const auto& body = std::get<StoppableBody>(command.body);
    auto run = [this, &body, args = std::move(args), ticket]() mutable {
        const std::stop_token stop = ticket ? ticket->token() : std::stop_token();
        auto result = run_body([&] { return body(args, emit_, stop); });
        if (!result && ticket && ticket->stop_requested()) {
            result = stopped_answer();
        }
        // The id is free before the answer goes out: a stop that comes later
        // finds nothing running.
        ticket.reset();
        return result;
    };
    if (command.runs_on == RunsOn::MainThread) {
        reply(run());
        return;
    }
    pool_.submit([this, run = std::move(run), reply = std::move(reply)]() mutable {
        auto result = std::make_shared<Result<json>>(run());
        main_loop_.post([reply = std::move(reply), result] { reply(std::move(*result)); });
    });
}

Result<json> Bridge::stop_request(const json& args) {
    const auto& id = args.at(request_id_argument).get_ref<const std::string&>();
    auto stopped = requests_->stop(window_, id);
    if (!stopped) {
        return failure(std::move(stopped.error()));
    }
    return json(*stopped == RequestRegistry::Stopped::running);
}

}  // namespace nivra::bridge
