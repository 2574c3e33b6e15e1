#include "ollama/answer_bodies.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace nivra::ollama {
namespace {

// Whatever the server sends, reading it answers with a sentence and never
// repeats the server's text.
TEST(AnswerBodies, UnreadableAnswersEndInTheUsersWords) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"<html>",
         "Unexpected answer from Ollama: parse error at line 1, column 1: syntax error "
         "while parsing value - invalid literal"},
        {R"({"models": [)",
         "Unexpected answer from Ollama: parse error at line 1, column 13: "
         "syntax error while parsing value - unexpected end of input; "
         "expected '[', '{', or a literal"},
        // A number beyond a double's range is no syntax error to the reader.
        {R"({"message": {"content": "hi"}, "eval_count": 1e400})",
         "Unexpected answer from Ollama: number overflow"},
        {"[55e111111111111111111111111111]", "Unexpected answer from Ollama: number overflow"},
    };
    for (const auto& [text, expected] : cases) {
        const auto body = parse_answer(text);
        EXPECT_EQ(body ? "(read)" : body.error(), expected) << text;
    }
}

}  // namespace
}  // namespace nivra::ollama
