/*
 * Tests that `from_json` reads chat messages and chat options from parsed JSON, and that the
 * output records serialise to `ordered_json` in a fixed key order. On the reading side, extra
 * members are ignored and an absent or null option counts as not given. Wrong shapes are refused
 * with a message naming the exact path, for example `messages[1].role`. Results come back as an
 * expected-like value: it tests true on success, `->` reaches the value and `error()` gives the
 * message.
 */
#include "ollama/records.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nivra::ollama {
namespace {

using nlohmann::json;

TEST(Records, ReadsChatMessagesAndIgnoresExtraMembers) {
    // The second message carries a `name` member that `ChatMessage` has no field for; the read
    // must still succeed and keep `role` and `content`.
    const auto messages = from_json<std::vector<ChatMessage>>(json::parse(
        R"([{"role": "system", "content": "Be brief."}, {"role": "user", "content": "Hi", "name": "x"}])"));
    ASSERT_TRUE(messages) << messages.error();
    ASSERT_EQ(messages->size(), 2u);
    EXPECT_EQ((*messages)[1].role, "user");
    EXPECT_EQ((*messages)[1].content, "Hi");
}

TEST(Records, RejectsMessagesOfTheWrongShape) {
    // Each case pairs an input with the exact message expected; an error inside an array names the
    // failing element's index.
    const std::vector<std::pair<std::string, std::string>> cases{
        {R"({"role": "user"})", "messages must be an array."},
        {R"([{"role": "user"}])", "messages[0].content must be a string."},
        {R"([{"role": "user", "content": "a"}, {"role": 1, "content": "b"}])",
         "messages[1].role must be a string."},
        {R"(["text"])", "messages[0] must be an object."},
    };
    for (const auto& [text, expected] : cases) {
        const auto messages = from_json<std::vector<ChatMessage>>(json::parse(text));
        // A wrongly accepted input becomes the "(accepted)" marker, so it shows up as a mismatch
        // instead of calling `error()` on a value.
        EXPECT_EQ(messages ? "(accepted)" : messages.error(), expected) << text;
    }
}

TEST(Records, ReadsChatOptionsWithAbsentAndNullAsNotGiven) {
    // These are three ways of giving nothing: the whole options value null, an empty object, and
    // every member present but null.
    for (const char* text : {"null", "{}", R"({"temperature": null, "max_tokens": null,
                                               "context_tokens": null, "json_schema": null})"}) {
        const auto options = from_json<ChatOptions>(json::parse(text));
        ASSERT_TRUE(options) << text << ": " << options.error();
        EXPECT_FALSE(options->temperature || options->max_tokens || options->context_tokens ||
                     options->json_schema)
            << text;
    }
    // These are the range edges: 4294967295 (2^32 - 1) is the largest accepted `max_tokens` and 0
    // the smallest `context_tokens`. The integer 1 reads as temperature 1.0, and `json_schema` is
    // kept as a raw JSON value, here a plain string.
    const auto options = from_json<ChatOptions>(json::parse(
        R"({"temperature": 1, "max_tokens": 4294967295, "context_tokens": 0, "json_schema": "json"})"));
    ASSERT_TRUE(options) << options.error();
    EXPECT_EQ(options->temperature, 1.0);
    EXPECT_EQ(options->max_tokens, 4294967295u);
    EXPECT_EQ(options->context_tokens, 0u);
    EXPECT_EQ(options->json_schema, json("json"));
}

TEST(Records, RejectsOptionsOfTheWrongType) {
    // -1 and 4294967296 fall just outside 0..4294967295, and 8192.5 is in range but not whole, so
    // all three give the same message.
    const std::vector<std::pair<std::string, std::string>> cases{
        {R"([])", "options must be an object or null."},
        {R"({"temperature": "hot"})", "options.temperature must be a number."},
        {R"({"max_tokens": -1})",
         "options.max_tokens must be a whole number from 0 to 4294967295."},
        {R"({"max_tokens": 4294967296})",
         "options.max_tokens must be a whole number from 0 to 4294967295."},
        {R"({"context_tokens": 8192.5})",
         "options.context_tokens must be a whole number from 0 to 4294967295."},
    };
    for (const auto& [text, expected] : cases) {
        const auto options = from_json<ChatOptions>(json::parse(text));
        EXPECT_EQ(options ? "(accepted)" : options.error(), expected) << text;
    }
}

TEST(Records, WritesOutputsInThePagesOrder) {
    // A `total` of `nullopt` is written as null, while an empty `digest` leaves its key out
    // altogether; the dump checks both and the key order.
    nlohmann::ordered_json progress = PullProgress{
        .model = "m", .status = "pulling", .completed = 5, .total = std::nullopt, .digest = {}};
    EXPECT_EQ(progress.dump(), R"({"model":"m","status":"pulling","completed":5,"total":null})");
    nlohmann::ordered_json layer = PullProgress{
        .model = "m", .status = "pulling a1", .completed = 1, .total = 9, .digest = "sha256:a1"};
    EXPECT_EQ(
        layer.dump(),
        R"({"model":"m","status":"pulling a1","completed":1,"total":9,"digest":"sha256:a1"})");
    // A vector of records serialises as a JSON array, each element an object with its keys in
    // declared order.
    nlohmann::ordered_json installed = std::vector<InstalledModel>{{.name = "a:1b", .size = 7}};
    EXPECT_EQ(installed.dump(), R"([{"name":"a:1b","size":7}])");
}

}  // namespace
}  // namespace nivra::ollama
