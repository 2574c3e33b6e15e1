#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "bridge/save_splice.hpp"
#include "common/result.hpp"

namespace nivra::bridge {

// Saves whose text travels as a request body to the app's own URL scheme
// rather than as a script message, which is several times cheaper for a
// large document. The page posts to `save_body_path` with the launch token
// and the command name in headers.
inline constexpr std::string_view save_body_path = "/__nivra/save";
// The page's origin as its scripts see it.
inline constexpr std::string_view page_origin = "nivra://localhost";
inline constexpr std::string_view token_header = "X-Nivra-Token";
inline constexpr std::string_view command_header = "X-Nivra-Command";

// A body larger than this is refused unread; the biggest real documents are
// a few tens of megabytes.
inline constexpr std::size_t max_body_size = std::size_t{256} << 20U;

// The body commands: `save_data` (the body is the whole document text, as
// the script-message command's `json`) and `save_changes` (the body is a
// change set, see read_changes). Both store through the same store save.
// Every answer is a JSON object: {"generation": n or null} after a stored
// save, or {"error": text, "whole": bool}, where "whole" asks the page to
// send the whole document instead.
class SaveBodies {
  public:
    using StoreSave = std::function<Status(std::string_view text)>;

    SaveBodies(std::string token, StoreSave store_save, std::shared_ptr<SavedDocument> saved);

    // On the store thread, one body at a time, in the order the page sent
    // them (the same thread as the storage commands, which drop the base).
    [[nodiscard]] nlohmann::json receive(std::string_view token, std::string_view command,
                                         std::string_view body);

    // The answer to a body that went over `max_body_size`.
    [[nodiscard]] static nlohmann::json too_large();
    // The answer when saving a body failed unexpectedly (threw).
    [[nodiscard]] static nlohmann::json unexpected_failure();

  private:
    nlohmann::json save_whole(std::string_view text);
    nlohmann::json save_changes(std::string_view body);

    std::string token_;
    StoreSave store_save_;
    std::shared_ptr<SavedDocument> saved_;
};

}  // namespace nivra::bridge
