/*
 * Turns the raw answer text into JSON and reads the list, chat and about answers from it as the
 * user's results or sentences. A parse error is cut down to the reader's own description, so no
 * server text reaches the message. A status outside 200–299 becomes a sentence that includes the
 * server's "error" member.
 */
#include "ollama/answer_bodies.hpp"

#include "ollama/json_member.hpp"
#include "ollama/status_text.hpp"

namespace nivra::ollama {
namespace {

// The JSON reader's description without its internal code and without the
// text it last read, which comes from the server and may be anything.
std::string reader_error_description(const nlohmann::json::exception& error) {
    std::string_view text = error.what();
    if (text.starts_with("[json.exception.")) {
        // Removes the bracketed exception id and the space after it, leaving the reader's
        // description.
        text.remove_prefix(text.find("] ") + 2);
    }
    // Everything from "; last read:" on is dropped. When the marker is absent, find gives npos and
    // the whole text stays.
    text = text.substr(0, text.find("; last read:"));
    text = text.substr(0, text.find(" parsing '"));  // a number too large for a double
    return std::string(text);
}

std::string error_detail(const nlohmann::json& body) {
    // A missing "error" member, a non-string one, or a body that is not an object all give
    // "unknown error".
    return string_member(body, "error").value_or("unknown error");
}

}  // namespace

Result<nlohmann::json> parse_answer(std::string_view text) {
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& error) {
        // Not only syntax: a number beyond a double's range is refused too.
        return failure("Unexpected answer from Ollama: " + reader_error_description(error));
    }
}

std::vector<InstalledModel> read_models(const nlohmann::json& body) {
    std::vector<InstalledModel> installed;
    const auto list = body.find("models");
    // A missing "models" member or one that is not an array means no models, not a failure.
    if (list == body.end() || !list->is_array()) {
        return installed;
    }
    // Each entry yields one model even without a usable name or size, so the result always has as
    // many models as the array has entries.
    for (const auto& entry : *list) {
        installed.push_back({.name = string_member(entry, "name").value_or(""),
                             .size = count_member(entry, "size").value_or(0)});
    }
    return installed;
}

Result<std::string> read_chat_answer(long status, const nlohmann::json& body,
                                     std::string_view model) {
    if (status < 200 || status > 299) {
        // 404 gets its own sentence naming the model. Other failing statuses get the generic one.
        if (status == 404) {
            return failure("The model \"" + std::string(model) +
                           "\" is not installed in Ollama. Download it in Nivra → Privacy. (" +
                           error_detail(body) + ")");
        }
        return failure("Ollama error " + status_text(status) + ": " + error_detail(body));
    }
    const auto message = body.find("message");
    // A successful answer without "message" reads as an empty reply, not a failure.
    if (message == body.end()) {
        return std::string();
    }
    return string_member(*message, "content").value_or("");
}

Result<nlohmann::json> read_about_answer(long status, nlohmann::json body) {
    if (status < 200 || status > 299) {
        return failure("Ollama error " + status_text(status) + ": " + error_detail(body));
    }
    return body;
}

}  // namespace nivra::ollama
