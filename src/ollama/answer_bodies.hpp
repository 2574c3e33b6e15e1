#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"
#include "ollama/records.hpp"

// Reading what Ollama answered, apart from how it arrived: the server is
// outside Nivra, so any text may come back.
namespace nivra::ollama {

// The answer text as JSON, or the sentence saying it is not JSON (without
// echoing the server's text).
[[nodiscard]] Result<nlohmann::json> parse_answer(std::string_view text);

// The installed models of a list answer; entries of the wrong shape read as
// empty, and an answer without a list as no models.
[[nodiscard]] std::vector<InstalledModel> read_models(const nlohmann::json& body);

// The reply text of a chat answer with this HTTP status, or the sentence
// telling the user why there is none.
[[nodiscard]] Result<std::string> read_chat_answer(long status, const nlohmann::json& body,
                                                   std::string_view model);

// An answer about the server itself, passed on as it came when the status
// says it succeeded.
[[nodiscard]] Result<nlohmann::json> read_about_answer(long status, nlohmann::json body);

}  // namespace nivra::ollama
