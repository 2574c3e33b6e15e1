/*
 * Tests the pieces behind change saves. scan_children finds the outermost members of a JSON text
 * as spans into it, and validate_json accepts only strict JSON. read_changes parses a change
 * message, and SavedDocument keeps the base text that splice rebuilds from. A base becomes usable
 * after stage_whole and commit, and each commit numbers the generation. A spliced text becomes the
 * next base once committed.
 */
#include "bridge/save_splice.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/json_spans.hpp"

namespace nivra::bridge {
namespace {

TEST(JsonSpans, FindsTheOutermostMembersAndRefusesWhatIsNotJson) {
    const std::string text = R"({"a":1, "b" : {"c":[1,2]},"\u00e9":"x\"y"})";
    // Spans point into text, so key and value come back as raw bytes with quotes and escapes kept,
    // and nested members are not listed.
    auto children = scan_children(text, Container::Object);
    ASSERT_TRUE(children) << children.error();
    ASSERT_EQ(children->size(), 3U);
    EXPECT_EQ((*children)[1].key.in(text), R"("b")");
    EXPECT_EQ((*children)[1].value.in(text), R"({"c":[1,2]})");
    EXPECT_EQ((*children)[2].key.in(text), R"("\u00e9")");
    EXPECT_EQ((*children)[2].value.in(text), R"("x\"y")");

    // A lone surrogate written as an escape passes, and 500 levels of nesting are within the
    // limit.
    const std::vector<std::string> valid = {"{}",
                                            " [ ] ",
                                            "-0.5e+3",
                                            "\"\\ud800 lone surrogate escape\"",
                                            "\"Привет 🌱\"",
                                            "null",
                                            std::string(500, '[') + std::string(500, ']')};
    for (const auto& json : valid) {
        EXPECT_TRUE(validate_json(json)) << json;
    }
    // Raw bytes are checked as UTF-8, so a truncated sequence, an overlong form, an encoded
    // surrogate and a code point above U+10FFFF fail. So do trailing text, leading zeros, raw
    // newlines in strings, bad escapes, trailing commas, single quotes and 600 levels of nesting.
    const std::vector<std::string> invalid = {"",
                                              "{",
                                              "{\"a\":1,}",
                                              "[1 2]",
                                              "01",
                                              "\"a\nb\"",
                                              "\"\\x\"",
                                              "\"\\u12\"",
                                              "{} x",
                                              "tru",
                                              "\"\xC3\"",
                                              "\"\xC0\xAF\"",
                                              "\"\xED\xA0\x80\"",
                                              "\"\xF4\x90\x80\x80\"",
                                              "{'a':1}",
                                              std::string(600, '[') + std::string(600, ']')};
    for (const auto& json : invalid) {
        EXPECT_FALSE(validate_json(json)) << json;
    }
    // scan_children also refuses a text whose outer container is not the one asked for.
    EXPECT_FALSE(scan_children("[1]", Container::Object));
    EXPECT_FALSE(scan_children("{}", Container::Array));
}

// Members is the inside of an object, so an empty string sends no members.
std::string changes_body(std::uint64_t generation, const std::string& order,
                         const std::string& members) {
    return R"({"generation":)" + std::to_string(generation) + R"(,"order":)" + order +
           R"(,"members":{)" + members + "}}";
}

// A base stored as generation 1.
SavedDocument saved_base(const std::string& text) {
    // stage_whole alone is not enough: commit makes the staged text the base and returns its
    // generation.
    SavedDocument saved;
    EXPECT_TRUE(saved.stage_whole(text));
    EXPECT_EQ(saved.commit(), 1U);
    return saved;
}

TEST(SaveSplice, BuildsTheTextOfTheNewDocumentFromTheBaseAndTheChangedMembers) {
    const std::string base =
        R"({"schemaVersion":2,"selfMap":{"items":[]},"dialogs":[{"id":"d"}],"x\"y":"é"})";
    struct Case {
        std::string order;
        std::string members;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {R"(["schemaVersion","selfMap","dialogs","x\"y"])", R"("selfMap":{"items":[1]})",
         R"({"schemaVersion":2,"selfMap":{"items":[1]},"dialogs":[{"id":"d"}],"x\"y":"é"})"},
        // Reordered, one dropped, one added.
        {R"(["dialogs","new","schemaVersion"])", R"("new":"🌱")",
         R"({"dialogs":[{"id":"d"}],"new":"🌱","schemaVersion":2})"},
        {"[]", "", "{}"},
    };
    for (const auto& c : cases) {
        auto saved = saved_base(base);
        const auto body = changes_body(1, c.order, c.members);
        auto changes = read_changes(body);
        ASSERT_TRUE(changes) << changes.error();
        auto text = saved.splice(*changes);
        ASSERT_TRUE(text) << text.error().message;
        EXPECT_EQ(*text, c.expected);
        // Commit turns the spliced text into generation 2.
        EXPECT_EQ(saved.commit(), 2U);
        // The spliced text is the new base: the next change builds on it.
        const auto again = changes_body(2, c.order, "");
        auto second = saved.splice(*read_changes(again));
        ASSERT_TRUE(second) << second.error().message;
        EXPECT_EQ(*second, c.expected);
    }
}

TEST(SaveSplice, RefusesBrokenChangeSetsAndStaleBases) {
    const std::string base = R"({"a":1,"b":2})";
    struct Case {
        std::string body;
        Refusal kind;
        std::string says;
    };
    // Inconsistent messages and generations ahead of the base are BadMessage. Generation 0, and
    // any change after forget drops the base, ask for a whole save instead.
    const std::vector<Case> cases = {
        {changes_body(1, R"(["a","a"])", ""), Refusal::BadMessage, R"(names the member "a" twice)"},
        {changes_body(1, R"(["a"])", R"("b":3)"), Refusal::BadMessage,
         R"(sends the member "b", which its order leaves out)"},
        {changes_body(1, R"(["a","b","c"])", ""), Refusal::BadMessage,
         R"(the member "c" is neither sent nor in the saved document)"},
        {changes_body(1, R"(["a","b"])", R"("a":3,"a":4)"), Refusal::BadMessage,
         R"(sends the member "a" twice)"},
        {changes_body(7, R"(["a","b"])", ""), Refusal::BadMessage,
         "saved version 7, which has not been saved yet"},
        {changes_body(0, R"(["a","b"])", ""), Refusal::NeedsWholeSave,
         "the whole document must be sent"},
    };
    for (const auto& c : cases) {
        auto saved = saved_base(base);
        auto changes = read_changes(c.body);
        ASSERT_TRUE(changes) << changes.error();
        auto text = saved.splice(*changes);
        ASSERT_FALSE(text) << c.body;
        EXPECT_EQ(text.error().kind, c.kind) << c.body;
        EXPECT_NE(text.error().message.find(c.says), std::string::npos) << text.error().message;
    }

    auto forgotten = saved_base(base);
    forgotten.forget();
    auto after = forgotten.splice(*read_changes(changes_body(1, R"(["a","b"])", "")));
    ASSERT_FALSE(after);
    EXPECT_EQ(after.error().kind, Refusal::NeedsWholeSave);
}

TEST(SaveSplice, ReadsOnlyWellFormedChangeMessages) {
    // Invalid UTF-8 or an unclosed member is reported as not a valid JSON object. After that,
    // generation must be a non-negative integer, order an array of strings and members an object.
    // Every error carries the same prefix.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {changes_body(1, R"(["a"])", "\"a\":\"\xFF\""), "not a valid JSON object"},
        {changes_body(1, R"(["a"])", R"("a":{)"), "not a valid JSON object"},
        {R"({"order":[],"members":{}})", "needs a generation, an order and members"},
        {R"({"generation":-1,"order":[],"members":{}})",
         "generation is not a non-negative integer"},
        {R"({"generation":1.5,"order":[],"members":{}})",
         "generation is not a non-negative integer"},
        {R"({"generation":1,"order":[1],"members":{}})", "order is not a list of member names"},
        {R"({"generation":1,"order":{},"members":{}})", "order is not a list of member names"},
        {R"({"generation":1,"order":[],"members":[]})", "members are not an object"},
    };
    for (const auto& [body, says] : cases) {
        auto changes = read_changes(body);
        ASSERT_FALSE(changes) << body;
        EXPECT_NE(changes.error().find(says), std::string::npos) << changes.error();
        EXPECT_TRUE(changes.error().starts_with("The save was refused: ")) << changes.error();
    }
}

}  // namespace
}  // namespace nivra::bridge
