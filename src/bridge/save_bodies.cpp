/*
 * Handles saves that arrive as request bodies. receive checks the token, then dispatches by
 * command name to a whole-document save or a change-set save, and turns every outcome into a JSON
 * answer object. Both paths write through store_save_ and keep the shared SavedDocument in step
 * with the store: they commit after a stored save and answer the resulting generation, and they
 * forget after a failed store.
 */
#include "bridge/save_bodies.hpp"

#include <utility>

#include "bridge/bridge_texts.hpp"
#include "bridge/token.hpp"
#include "store/utf8.hpp"

namespace nivra::bridge {

namespace {

using nlohmann::json;

json refusal(std::string message, Refusal kind = Refusal::BadMessage) {
    return {{"error", std::move(message)}, {"whole", kind == Refusal::NeedsWholeSave}};
}

// An absent generation answers null; save_whole answers this when the text was stored but set no
// base.
json stored(std::optional<std::uint64_t> generation) {
    return {{"generation", generation ? json(*generation) : json(nullptr)}};
}

}  // namespace

SaveBodies::SaveBodies(std::string token, StoreSave store_save,
                       std::shared_ptr<SavedDocument> saved)
    : token_(std::move(token)), store_save_(std::move(store_save)), saved_(std::move(saved)) {}

json SaveBodies::receive(std::string_view token, std::string_view command, std::string_view body) {
    // A wrong token refuses the body before the command name is looked at.
    if (!same_token(token, token_)) {
        return refusal(std::string(texts::refused_message));
    }
    if (command == "save_data") {
        return save_whole(body);
    }
    if (command == "save_changes") {
        return save_changes(body);
    }
    return refusal(std::string(texts::unknown_body_command));
}

json SaveBodies::too_large() { return refusal(texts::body_too_large(max_body_size)); }

json SaveBodies::unexpected_failure() { return refusal(std::string(texts::unexpected_failure)); }

json SaveBodies::save_whole(std::string_view text) {
    // The page's document is a JSON object, and scanning it checks its UTF-8
    // on the way; any other text is stored as before, but sets no base.
    const bool base = saved_->stage_whole(text);
    if (!base && !store::is_valid_utf8(text)) {
        return refusal(std::string(texts::invalid_utf8_body));
    }
    auto saved = store_save_(text);
    if (!saved) {
        saved_->forget();
        return refusal(std::move(saved.error()));
    }
    // The text was stored but gave no base, so the staged document is forgotten and the answer
    // carries a null generation.
    if (!base) {
        saved_->forget();
        return stored(std::nullopt);
    }
    return stored(saved_->commit());
}

json SaveBodies::save_changes(std::string_view body) {
    auto changes = read_changes(body);
    if (!changes) {
        return refusal(std::move(changes.error()));
    }
    auto text = saved_->splice(*changes);
    if (!text) {
        // A splice failure keeps its kind, so a NeedsWholeSave refusal sets "whole" and asks the
        // page to resend the whole document.
        return refusal(std::move(text.error().message), text.error().kind);
    }
    auto saved = store_save_(*text);
    if (!saved) {
        saved_->forget();
        return refusal(std::move(saved.error()));
    }
    return stored(saved_->commit());
}

}  // namespace nivra::bridge
