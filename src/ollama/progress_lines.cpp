/*
 * Splits a streamed pull answer at newlines, keeping at most one partial line across chunks. Each
 * complete line goes to handle, which either reports progress or records an error. Once an error
 * is recorded, feed tells the transfer to stop.
 */
#include "ollama/progress_lines.hpp"

#include <utility>

#include "ollama/json_member.hpp"

namespace nivra::ollama {

ProgressLines::ProgressLines(std::string_view model, std::size_t max_line_bytes,
                             std::function<void(const PullProgress&)> on_progress)
    : model_(model), max_line_bytes_(max_line_bytes), on_progress_(std::move(on_progress)) {}

http::Reading ProgressLines::feed(std::string_view chunk) {
    while (!chunk.empty()) {
        const auto feed_end = chunk.find('\n');
        const auto piece = chunk.substr(0, feed_end);
        if (!skipping_) {
            // A line that would pass the limit is dropped and its buffer freed. Skipping stays on
            // until the next newline, so the rest of that line is ignored. With a 100-byte limit,
            // 80 pending bytes plus a 30-byte piece start skipping.
            if (pending_.size() + piece.size() > max_line_bytes_) {
                skipping_ = true;
                pending_.clear();
                pending_.shrink_to_fit();
            } else if (feed_end != std::string_view::npos && pending_.empty()) {
                handle(piece);  // the common case: a whole line inside one chunk
            } else {
                pending_.append(piece);
                if (feed_end != std::string_view::npos) {
                    handle(pending_);
                    pending_.clear();
                }
            }
        }
        // Checked after each piece, so the transfer stops right after the first error line and
        // later lines in the chunk are not read.
        if (failure_) {
            return http::Reading::stop;
        }
        if (feed_end == std::string_view::npos) {
            break;
        }
        // A newline ends any skipped line, so the next piece starts fresh.
        skipping_ = false;
        chunk.remove_prefix(feed_end + 1);
    }
    return http::Reading::go_on;
}

void ProgressLines::handle(std::string_view line) {
    // Parsing without exceptions turns unparseable text into a discarded value, which is not an
    // object.
    const auto parsed = nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false);
    if (!parsed.is_object()) {
        return;  // blank, partial or not JSON: skipped
    }
    // An "error" member ends the download whatever else the line holds, and no progress is sent
    // for it.
    if (const auto error = string_member(parsed, "error")) {
        failure_ = "Download failed: " + *error;
        return;
    }
    const PullProgress progress{.model = model_,
                                .status = string_member(parsed, "status").value_or(""),
                                .completed = count_member(parsed, "completed"),
                                .total = count_member(parsed, "total"),
                                .digest = string_member(parsed, "digest")};
    try {
        on_progress_(progress);
    } catch (...) {  // NOLINT(bugprone-empty-catch)
        // Delivery to the page is best effort; the download goes on.
    }
}

}  // namespace nivra::ollama
