#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "common/result.hpp"

// The records the page exchanges with the model gateway, and their JSON forms.
namespace nivra::ollama {

struct ChatMessage {
    std::string role;
    std::string content;
};

// Every option is optional; a missing one takes the gateway's default.
struct ChatOptions {
    std::optional<double> temperature;
    std::optional<std::uint32_t> max_tokens;
    std::optional<std::uint32_t> context_tokens;
    std::optional<nlohmann::json> json_schema;
};

struct InstalledModel {
    std::string name;
    std::uint64_t size = 0;
};

struct PullProgress {
    std::string model;
    std::string status;
    std::optional<std::uint64_t> completed;
    std::optional<std::uint64_t> total;
    // The layer a line counts bytes of; the page sums the layers into one total.
    std::optional<std::string> digest;
};

// Reads a record sent by the page. The error names the field that does not
// fit, so the bridge can reject the call before any request is made.
template <class Record>
[[nodiscard]] Result<Record> from_json(const nlohmann::json& value);

// An array of objects with "role" and "content" strings; other members are ignored.
template <>
[[nodiscard]] Result<std::vector<ChatMessage>> from_json(const nlohmann::json& value);
// An object (or null: no options); absent and null members count as not given.
template <>
[[nodiscard]] Result<ChatOptions> from_json(const nlohmann::json& value);

// Members in the order of the page's records (kept when written to
// nlohmann::ordered_json; the bridge's nlohmann::json sorts them, which no
// reader of an object minds); absent numbers become null, an absent digest is left out.
template <class Json>
void to_json(Json& out, const InstalledModel& model) {
    out = Json::object();
    out["name"] = model.name;
    out["size"] = model.size;
}

template <class Json>
void to_json(Json& out, const PullProgress& progress) {
    out = Json::object();
    out["model"] = progress.model;
    out["status"] = progress.status;
    out["completed"] = progress.completed ? Json(*progress.completed) : Json(nullptr);
    out["total"] = progress.total ? Json(*progress.total) : Json(nullptr);
    if (progress.digest) {
        out["digest"] = *progress.digest;
    }
}

}  // namespace nivra::ollama
