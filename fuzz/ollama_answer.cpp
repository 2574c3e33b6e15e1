// Whole answers of Ollama's list and chat requests, with any status.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ollama/answer_bodies.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    // The first two bytes pick the status, mostly around the ones that matter.
    const long status = 100 + ((data[0] << 8U | data[1]) % 500);
    const std::string_view text(reinterpret_cast<const char*>(data) + 2, size - 2);
    const auto body = nivra::ollama::parse_answer(text);
    if (!body) {
        return 0;
    }
    (void)nivra::ollama::read_models(*body);
    (void)nivra::ollama::read_chat_answer(status, *body, "llama3.2:3b");
    (void)nivra::ollama::read_chat_answer(200, *body, "llama3.2:3b");
    return 0;
}
