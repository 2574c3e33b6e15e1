/*
 * Tests command declarations without running any body. check_arguments is run over a table of
 * calls to the host commands, and the host, snapshot and key command sets are checked for their
 * names, their order and the thread each runs on. The handlers are passed empty, since only the
 * declared arguments and threads are read here.
 */
#include "bridge/command.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bridge/host_commands.hpp"
#include "bridge/key_commands.hpp"
#include "bridge/snapshot_commands.hpp"

namespace nivra::bridge {
namespace {

using nlohmann::json;

// Looks up a command by name, projecting each Command onto its name field.
const Command& find(const std::vector<Command>& commands, std::string_view name) {
    return *std::ranges::find(commands, name, &Command::name);
}

// One row of the argument table.
struct Case {
    std::string command;
    json args;
    std::string error;  // empty: accepted
};

TEST(ArgumentCheck, TableOfCalls) {
    // No body is called in this test, so the handlers are left empty.
    const auto commands = host_commands({}, {});
    const json message = {{"role", "user"}, {"content", "hi"}};
    // Expected text for any bad options value; the rows below reach it with a string, a negative
    // max_tokens, max_tokens of exactly 2^32, a fractional context_tokens and a string
    // temperature.
    const std::string options_text =
        "Command ollama_chat needs its argument options as chat options (temperature a "
        "number, max_tokens and context_tokens non-negative integers below 2^32) or null.";
    const std::string messages_text =
        "Command ollama_chat needs its argument messages as a list of chat messages, each "
        "with a string role and content.";
    // Rules the rows show: extra keys are accepted, arguments must be an object, a null json
    // counts as the wrong type rather than missing, a null request_id and null options are
    // accepted, context_tokens may be null, and a json_schema inside options passes. max_tokens
    // must be below 2^32, so 4294967296 fails while 1000 passes.
    const std::vector<Case> cases{
        {"load_data", json::object(), ""},
        {"load_data", {{"extra", 1}}, ""},
        {"load_data", json::array(), "Command load_data needs its arguments as an object."},
        {"save_data", {{"json", "{}"}}, ""},
        {"save_data", json::object(), "Command save_data is missing its argument json."},
        {"save_data",
         {{"json", nullptr}},
         "Command save_data needs its argument json as a string."},
        {"save_data", {{"json", 7}}, "Command save_data needs its argument json as a string."},
        {"save_data",
         {{"json", {{"a", 1}}}},
         "Command save_data needs its argument json as a string."},
        {"ollama_models", {{"endpoint", "http://127.0.0.1:11434"}}, ""},
        {"ollama_models", json::object(),
         "Command ollama_models is missing its argument endpoint."},
        {"ollama_pull", {{"endpoint", "e"}}, "Command ollama_pull is missing its argument model."},
        {"ollama_pull", {{"endpoint", "e"}, {"model", "m"}}, ""},
        {"ollama_pull",
         {{"endpoint", "e"},
          {"model", "m"},
          {"request_id", "0f8fad5b-d9cb-469f-a165-70867728950e"}},
         ""},
        {"ollama_show", {{"endpoint", "e"}}, "Command ollama_show is missing its argument model."},
        {"ollama_ps", {{"endpoint", "e"}, {"request_id", nullptr}}, ""},
        {"ollama_chat", {{"endpoint", "e"}, {"model", "m"}, {"messages", json::array()}}, ""},
        {"ollama_chat",
         {{"endpoint", "e"}, {"model", "m"}, {"messages", {message}}, {"options", nullptr}},
         ""},
        {"ollama_chat",
         {{"endpoint", "e"},
          {"model", "m"},
          {"messages", {message}},
          {"options",
           {{"temperature", 0.35},
            {"max_tokens", 1000},
            {"context_tokens", nullptr},
            {"json_schema", {{"type", "object"}}}}}},
         ""},
        {"ollama_chat",
         {{"endpoint", "e"}, {"model", "m"}},
         "Command ollama_chat is missing its argument messages."},
        {"ollama_chat", {{"endpoint", "e"}, {"model", "m"}, {"messages", "hi"}}, messages_text},
        {"ollama_chat",
         {{"endpoint", "e"}, {"model", "m"}, {"messages", {{{"role", "user"}}}}},
         messages_text},
        {"ollama_chat",
         {{"endpoint", "e"}, {"model", "m"}, {"messages", json::array()}, {"options", "fast"}},
         options_text},
        {"ollama_chat",
         {{"endpoint", "e"},
          {"model", "m"},
          {"messages", json::array()},
          {"options", {{"max_tokens", -1}}}},
         options_text},
        {"ollama_chat",
         {{"endpoint", "e"},
          {"model", "m"},
          {"messages", json::array()},
          {"options", {{"max_tokens", 4294967296ULL}}}},
         options_text},
        {"ollama_chat",
         {{"endpoint", "e"},
          {"model", "m"},
          {"messages", json::array()},
          {"options", {{"context_tokens", 1.5}}}},
         options_text},
        {"ollama_chat",
         {{"endpoint", "e"},
          {"model", "m"},
          {"messages", json::array()},
          {"options", {{"temperature", "hot"}}}},
         options_text},
    };
    for (const auto& c : cases) {
        const auto checked = check_arguments(find(commands, c.command), c.args);
        if (c.error.empty()) {
            // For an accepted row, a failure prints the error check_arguments returned.
            EXPECT_TRUE(checked) << c.command << " " << c.args.dump() << ": " << checked.error();
        } else {
            // ASSERT stops here, so error() is read only from a rejected result.
            ASSERT_FALSE(checked) << c.command << " " << c.args.dump();
            EXPECT_EQ(checked.error(), c.error);
        }
    }
}

TEST(HostCommands, NamesAndThreads) {
    const auto commands = host_commands({}, {});
    std::vector<std::pair<std::string, RunsOn>> seen;
    for (const auto& command : commands) {
        seen.emplace_back(command.name, command.runs_on);
    }
    const std::vector<std::pair<std::string, RunsOn>> expected{
        {"load_data", RunsOn::StoreThread},  {"save_data", RunsOn::StoreThread},
        {"clear_data", RunsOn::StoreThread}, {"ollama_models", RunsOn::Worker},
        {"ollama_pull", RunsOn::Worker},     {"ollama_chat", RunsOn::Worker},
        {"ollama_version", RunsOn::Worker},  {"ollama_show", RunsOn::Worker},
        {"ollama_ps", RunsOn::Worker},       {"ollama_cancel", RunsOn::MainThread},
    };
    // Compared as a vector, so the order of commands matters as well as each one's thread; only
    // ollama_cancel runs on the main thread.
    EXPECT_EQ(seen, expected);
}

// Snapshots are taken between whole saves: on the store thread, like them.
TEST(SnapshotCommands, NamesThreadsAndArguments) {
    const auto commands = snapshot_commands({});
    std::vector<std::pair<std::string, RunsOn>> seen;
    for (const auto& command : commands) {
        seen.emplace_back(command.name, command.runs_on);
    }
    const std::vector<std::pair<std::string, RunsOn>> expected{
        {"take_snapshot", RunsOn::StoreThread},   {"list_snapshots", RunsOn::StoreThread},
        {"read_snapshot", RunsOn::StoreThread},   {"restore_snapshot", RunsOn::StoreThread},
        {"delete_snapshot", RunsOn::StoreThread},
    };
    EXPECT_EQ(seen, expected);
    // A missing name is rejected.
    EXPECT_FALSE(check_arguments(find(commands, "take_snapshot"), json::object()));
    // A name that is not a string is rejected.
    EXPECT_FALSE(check_arguments(find(commands, "restore_snapshot"), {{"name", 3}}));
    // A string name passes.
    EXPECT_TRUE(check_arguments(find(commands, "delete_snapshot"), {{"name", "x"}}));
}

// The key's commands touch the keyring, which may block: never the window's thread.
TEST(KeyCommands, NamesThreadsAndArguments) {
    const auto commands = key_commands({});
    std::vector<std::pair<std::string, RunsOn>> seen;
    for (const auto& command : commands) {
        seen.emplace_back(command.name, command.runs_on);
    }
    const std::vector<std::pair<std::string, RunsOn>> expected{
        {"data_key_state", RunsOn::StoreThread},
        {"data_key_export", RunsOn::StoreThread},
        {"data_key_recover", RunsOn::StoreThread},
        {"data_file_move_aside", RunsOn::StoreThread},
    };
    EXPECT_EQ(seen, expected);
    const Command& recover = find(commands, "data_key_recover");
    // A 64-character string key passes.
    EXPECT_TRUE(check_arguments(recover, {{"key", std::string(64, 'a')}}));
    // A missing key and a key of the wrong type get different texts.
    EXPECT_EQ(check_arguments(recover, json::object()).error(),
              "Command data_key_recover is missing its argument key.");
    EXPECT_EQ(check_arguments(recover, {{"key", 7}}).error(),
              "Command data_key_recover needs its argument key as a string.");
}

}  // namespace
}  // namespace nivra::bridge
