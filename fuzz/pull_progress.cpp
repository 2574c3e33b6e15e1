// The lines of a model download's streamed answer, in whatever chunks the
// network delivers them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ollama/progress_lines.hpp"

namespace {

using nivra::ollama::ProgressLines;
using nivra::ollama::PullProgress;

// Short enough that the fuzzer reaches the over-long line path.
constexpr std::size_t max_line_bytes = 512;

struct Outcome {
    std::vector<std::string> steps;
    std::optional<std::string> failure;

    bool operator==(const Outcome&) const = default;
};

std::string describe(const PullProgress& step) {
    return step.model + '|' + step.status + '|' +
           (step.completed ? std::to_string(*step.completed) : "-") + '|' +
           (step.total ? std::to_string(*step.total) : "-");
}

// Feeds `body` in chunks of `chunk_size` bytes (all at once for 0).
Outcome read_lines(std::string_view body, std::size_t chunk_size) {
    Outcome outcome;
    ProgressLines lines("model", max_line_bytes,
                        [&](const PullProgress& step) { outcome.steps.push_back(describe(step)); });
    const std::size_t step = chunk_size == 0 ? body.size() : chunk_size;
    for (std::size_t at = 0; at < body.size(); at += step) {
        if (lines.feed(body.substr(at, step)) == nivra::ollama::http::Reading::stop) {
            break;
        }
    }
    outcome.failure = lines.failure_text();
    return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::size_t chunk_size = data[0] % 17;  // 0: the whole body in one chunk
    const std::string_view body(reinterpret_cast<const char*>(data) + 1, size - 1);
    // How the answer is cut into chunks must not change what is read from it.
    if (read_lines(body, chunk_size) != read_lines(body, 0)) {
        std::abort();
    }
    return 0;
}
