/*
 * Checks read_message, which turns a JavaScriptCore value posted by the page into nlohmann JSON.
 * The conversion matches JSON serialization: NaN becomes null and a Date becomes its ISO text. A
 * value with no JSON form, or a top-level value that is not an object, becomes null rather than an
 * error. An unpaired surrogate inside an argument is an error that names that argument.
 */
#include "bridge/script_message.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/glib_ptr.hpp"

namespace nivra::bridge {
namespace {

using nlohmann::json;

// The script engine alone, as the window's message values live in it.
class ScriptMessageTest : public ::testing::Test {
  protected:
    // Evaluates the script in the fixture's context and converts the result; the owning pointer
    // releases the value afterwards.
    Result<json> read(const std::string& script) {
        const GObjectPtr<JSCValue> value(jsc_context_evaluate(context.get(), script.c_str(), -1));
        return read_message(value.get());
    }

    // gtest builds a new fixture for each test, so each test gets its own context.
    GObjectPtr<JSCContext> context{jsc_context_new()};
};

struct Case {
    std::string script;
    json expected;
};

TEST_F(ScriptMessageTest, ReadsWhatJsonWouldCarry) {
    const std::vector<Case> cases{
        {"({token: 't', command: 'save_data', args: {json: '{\"n\":\"Привет — Grüße — 🌱\"}'}})",
         {{"token", "t"},
          {"command", "save_data"},
          {"args", {{"json", "{\"n\":\"Привет — Grüße — 🌱\"}"}}}}},
        // Undefined members are left out, as JSON leaves them out.
        {"({token: 't', command: undefined, args: {json: undefined, options: null}})",
         {{"token", "t"}, {"args", {{"options", nullptr}}}}},
        {"({token: 't', command: 'c'})", {{"token", "t"}, {"command", "c"}}},
        {"({token: 't', command: 'c', args: [1]})",
         {{"token", "t"}, {"command", "c"}, {"args", {1}}}},
        {"({token: 't', command: 'c', args: null})",
         {{"token", "t"}, {"command", "c"}, {"args", nullptr}}},
        {"({token: 't', command: 'c', args: {count: 1000, below: -1, half: 1.5, nan: NaN, "
         "when: new Date(0), messages: [{role: 'user', content: 'hi'}]}})",
         json::parse(R"({"token":"t","command":"c","args":{"count":1000,"below":-1,"half":1.5,
            "nan":null,"when":"1970-01-01T00:00:00.000Z",
            "messages":[{"role":"user","content":"hi"}]}})")},
        // No JSON form: null, which the bridge refuses.
        {"42", nullptr},
        {"'save_data'", nullptr},
        {"[1, 2]", nullptr},
        {"null", nullptr},
        {"({token: 't', command: 'c', args: {n: 10n}})", nullptr},
        {"(() => { const a = {}; a.self = a; return {token: 't', command: 'c', args: {a}}; })()",
         nullptr},
        {"({token: 't\\ud800', command: 'c'})", nullptr},
    };
    for (const auto& c : cases) {
        const auto read = this->read(c.script);
        ASSERT_TRUE(read) << c.script << ": " << read.error();
        EXPECT_EQ(*read, c.expected) << c.script;
    }
    // The bridge's count check depends on the number's kind, not only its value.
    EXPECT_TRUE(read("({args: {count: 1000}})")->at("args").at("count").is_number_unsigned());
}

TEST_F(ScriptMessageTest, RefusesUnpairedSurrogatesInsteadOfCuttingTextShort) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"({token: 't', command: 'save_data', args: {json: '{\"n\":\"ab\\ud800cd\"}'}})", "json"},
        {"({token: 't', command: 'save_data', args: {json: 'Ж\\udc00'}})", "json"},
        {"({token: 't', command: 'ollama_chat', args: {endpoint: 'e', "
         "messages: [{role: 'user', content: '\\ud83d'}]}})",
         "messages"},
    };
    for (const auto& [script, argument] : cases) {
        const auto read = this->read(script);
        ASSERT_FALSE(read) << script;
        EXPECT_EQ(read.error(), "The argument " + argument +
                                    " holds a broken character (an unpaired UTF-16 surrogate), so "
                                    "the command did not run.");
    }
}

TEST_F(ScriptMessageTest, LargeTextArrivesWhole) {
    // Both of the engine's string forms: one byte per character, and UTF-16.
    for (const std::string unit : {"A note, \\\"quoted\\\". ", "Заметка — 🌱. "}) {
        // The escaped quotes belong to the JavaScript source, and 1 << 18 repeats the unit 262144
        // times.
        const auto read = this->read("({token: 't', command: 'save_data', args: {json: '" + unit +
                                     "'.repeat(1 << 18) + 'end'}})");
        ASSERT_TRUE(read) << read.error();
        const auto& text = read->at("args").at("json").get_ref<const std::string&>();
        // json::parse undoes the same escapes, giving the unit as the page's string holds it.
        const auto once = json::parse("\"" + unit + "\"").get<std::string>();
        // For the first unit, once is 18 bytes, so text must be 18 × 262144 + 3 = 4718595 bytes;
        // any cut shows up here.
        EXPECT_EQ(text.size(), once.size() * (1U << 18U) + 3U);
        EXPECT_TRUE(text.starts_with(once + once));
        EXPECT_TRUE(text.ends_with(once + "end"));
    }
}

}  // namespace
}  // namespace nivra::bridge
