#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bridge/json_spans.hpp"
#include "bridge/text_buffer.hpp"
#include "common/result.hpp"

namespace nivra::bridge {

// A save that names only the top-level members that changed since the save
// of `generation`: `order` lists every member name of the new document in its
// order, `members` holds the new value text of each changed one. Names are
// kept as written (quoted, escaped), exactly as the page's serialiser wrote
// them; all views point into the message they were read from.
struct ChangeSet {
    std::uint64_t generation = 0;
    std::vector<std::string_view> order;
    std::vector<std::pair<std::string_view, std::string_view>> members;
};

// Reads the body {"generation": n, "order": [names…], "members": {name: value…}},
// validating all of it. The failure names the part that is wrong.
[[nodiscard]] Result<ChangeSet> read_changes(std::string_view body);

// Why a splice was refused: a base the page no longer shares needs a whole
// save; anything else is a broken message.
enum class Refusal { NeedsWholeSave, BadMessage };

struct SpliceError {
    Refusal kind;
    std::string message;
};

// The text of the last document the store saved, with the place of each of
// its top-level members, so that a change set can be spliced into it. Each
// stored text gets a new generation number; a failed or foreign save drops
// the base, and the next save must then be whole. Store thread only.
//
// A save goes: stage_whole or splice, then the store's save, then commit on
// success or forget on failure.
class SavedDocument {
  public:
    // Prepares a whole text to become the base once it is stored. False when
    // the text is not a valid JSON object, which can be no base.
    bool stage_whole(std::string_view text);

    // The stored file no longer matches the base (a failed, foreign or
    // cleared save).
    void forget();

    // Builds the whole text the change set describes, byte for byte what the
    // page's serialiser gives for the new document. The view stays valid
    // until the next call; nothing becomes the base until `commit`.
    [[nodiscard]] std::expected<std::string_view, SpliceError> splice(const ChangeSet& changes);

    // The text of the last `splice` or `stage_whole` was stored; it becomes
    // the base. Returns its generation.
    std::uint64_t commit();

    [[nodiscard]] std::optional<std::uint64_t> generation() const;

  private:
    struct Member {
        Span key;
        Span value;
    };

    TextBuffer text_;
    std::vector<Member> members_;
    bool has_base_ = false;
    std::uint64_t generation_ = 0;

    // Reused across saves: large documents would otherwise fault in fresh
    // memory every time.
    TextBuffer spliced_;
    std::vector<Member> spliced_members_;
};

}  // namespace nivra::bridge
