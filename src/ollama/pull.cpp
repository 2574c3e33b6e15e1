#include "ollama/endpoint.hpp"
#include "ollama/gateway.hpp"
#include "ollama/http_client.hpp"
#include "ollama/json_member.hpp"
#include "ollama/status_text.hpp"

namespace nivra::ollama {
namespace {

// Splits the streamed body into lines, whatever the chunking, and turns each
// into a progress step. Memory stays within one line: a line longer than the
// limit is skipped like any line that does not parse.
class ProgressLines {
  public:
    ProgressLines(std::string_view model, std::size_t max_line_bytes,
                  const std::function<void(const PullProgress&)>& on_progress)
        : model_(model), max_line_bytes_(max_line_bytes), on_progress_(on_progress) {}

    // Reading::stop once a line reports an error.
    http::Reading feed(std::string_view chunk) {
        while (!chunk.empty()) {
            const auto feed_end = chunk.find('\n');
            const auto piece = chunk.substr(0, feed_end);
            if (!skipping_) {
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
            if (failure_) {
                return http::Reading::stop;
            }
            if (feed_end == std::string_view::npos) {
                break;
            }
            skipping_ = false;
            chunk.remove_prefix(feed_end + 1);
        }
        return http::Reading::go_on;
    }

    [[nodiscard]] const std::optional<std::string>& failure_text() const { return failure_; }

  private:
    void handle(std::string_view line) {
        const auto parsed = nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false);
        if (!parsed.is_object()) {
            return;  // blank, partial or not JSON: skipped
        }
        if (const auto error = string_member(parsed, "error")) {
            failure_ = "Download failed: " + *error;
            return;
        }
        const PullProgress progress{.model = std::string(model_),
                                    .status = string_member(parsed, "status").value_or(""),
                                    .completed = count_member(parsed, "completed"),
                                    .total = count_member(parsed, "total")};
        try {
            on_progress_(progress);
        } catch (...) {  // NOLINT(bugprone-empty-catch)
            // Delivery to the page is best effort; the download goes on.
        }
    }

    std::string_view model_;
    std::size_t max_line_bytes_;
    const std::function<void(const PullProgress&)>& on_progress_;
    std::string pending_;
    bool skipping_ = false;
    std::optional<std::string> failure_;
};

}  // namespace

Status Gateway::pull(std::string_view endpoint, std::string_view model,
                     const std::function<void(const PullProgress&)>& on_progress) const {
    const auto origin = local_origin(endpoint);
    if (!origin) {
        return failure(origin.error());
    }
    auto client = http::Client::create(settings_.connect_limit);
    if (!client) {
        return failure(client.error());
    }

    ProgressLines lines(model, settings_.max_progress_line_bytes, on_progress);
    const nlohmann::json body = {{"model", model}, {"stream", true}};
    const auto exchange = client->send({.url = *origin + "/api/pull",
                                        .json_body = body.dump(),
                                        .whole_limit = std::nullopt,
                                        .stop = stop_},
                                       [&](long status, std::string_view chunk) {
                                           if (status < 200 || status > 299) {
                                               return http::Reading::stop;
                                           }
                                           return lines.feed(chunk);
                                       });
    if (!exchange) {
        return failure(http::unreachable(exchange.error()));
    }
    if (exchange->status < 200 || exchange->status > 299) {
        return failure("Ollama could not start the download (" + status_text(exchange->status) +
                       ").");
    }
    if (const auto& text = lines.failure_text()) {
        return failure(*text);
    }
    return {};
}

}  // namespace nivra::ollama
