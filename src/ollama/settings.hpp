#pragma once

#include <chrono>
#include <cstddef>

namespace nivra::ollama {

// Limits of the gateway's requests. The defaults are the product's; tests
// hand a gateway shorter ones so that a hanging server costs milliseconds.
struct GatewaySettings {
    std::chrono::milliseconds connect_limit{std::chrono::seconds(5)};
    std::chrono::milliseconds models_limit{std::chrono::seconds(10)};
    std::chrono::milliseconds chat_limit{std::chrono::seconds(600)};
    // A list or chat answer beyond this is refused rather than held in memory.
    std::size_t max_answer_bytes = std::size_t{64} << 20;
    // What the server says about itself (version, model details, loaded
    // models) is small; an answer beyond this is refused and reads as unknown.
    std::size_t max_about_answer_bytes = std::size_t{2} << 20;
    // A download progress line beyond this is skipped like any unreadable line.
    std::size_t max_progress_line_bytes = std::size_t{1} << 20;
};

}  // namespace nivra::ollama
