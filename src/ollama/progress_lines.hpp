#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ollama/http_client.hpp"
#include "ollama/records.hpp"

namespace nivra::ollama {

// Splits a streamed download answer into lines, whatever the chunking, and
// turns each into a progress step. Memory stays within one line: a line
// longer than the limit is skipped like any line that does not parse.
class ProgressLines {
  public:
    ProgressLines(std::string_view model, std::size_t max_line_bytes,
                  std::function<void(const PullProgress&)> on_progress);

    // Reading::stop once a line reports an error.
    http::Reading feed(std::string_view chunk);

    // The sentence for the user once a line reported an error.
    [[nodiscard]] const std::optional<std::string>& failure_text() const { return failure_; }

  private:
    void handle(std::string_view line);

    std::string model_;
    std::size_t max_line_bytes_;
    std::function<void(const PullProgress&)> on_progress_;
    std::string pending_;
    bool skipping_ = false;
    std::optional<std::string> failure_;
};

}  // namespace nivra::ollama
