/*
 * Turns a partial save message into a ChangeSet and rebuilds the full document text from it
 * against the last stored text. read_changes finds the three top-level parts by their raw key text
 * and keeps names and values as views into the body. SavedDocument holds a committed base (text_,
 * members_) and a staging pair (spliced_, spliced_members_) that stage_whole or splice fills.
 * commit swaps the two pairs so the old base's memory is reused, and forget drops the base. splice
 * compares the change set's generation with the base's before it writes anything.
 */
#include "bridge/save_splice.hpp"

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>
#include <unordered_map>
#include <unordered_set>

#include "bridge/bridge_texts.hpp"

namespace nivra::bridge {

namespace {

std::unexpected<std::string> refuse(const std::string& reason) {
    return failure(texts::save_refused(reason));
}

Result<std::uint64_t> read_generation(std::string_view text) {
    // Parsed without exceptions: malformed text gives a discarded value, which is refused just
    // like a negative or fractional number.
    const auto value = nlohmann::json::parse(text, nullptr, false);
    if (!value.is_number_unsigned()) {
        return refuse("its generation is not a non-negative integer");
    }
    return value.get<std::uint64_t>();
}

}  // namespace

Result<ChangeSet> read_changes(std::string_view body) {
    auto top = scan_children(body, Container::Object);
    if (!top) {
        return refuse("its body is not a valid JSON object (" + top.error() + ")");
    }
    std::optional<Span> generation;
    std::optional<Span> order;
    std::optional<Span> members;
    for (const auto& child : *top) {
        // Keys are matched as raw text with their quotes. Other keys are ignored, and a key that
        // appears twice keeps its last value.
        const auto key = child.key.in(body);
        if (key == R"("generation")") {
            generation = child.value;
        } else if (key == R"("order")") {
            order = child.value;
        } else if (key == R"("members")") {
            members = child.value;
        }
    }
    if (!generation || !order || !members) {
        return refuse("it needs a generation, an order and members");
    }
    ChangeSet changes;
    auto number = read_generation(generation->in(body));
    if (!number) {
        return failure(number.error());
    }
    changes.generation = *number;

    // Both were validated with the body; these passes only find the children.
    const auto order_text = order->in(body);
    auto names = scan_children(order_text, Container::Array);
    if (!names) {
        return refuse("its order is not a list of member names");
    }
    changes.order.reserve(names->size());
    for (const auto& name : *names) {
        const auto text = name.value.in(order_text);
        // Names keep their quotes, the same form member keys have, so splice can match the two
        // against each other.
        if (!text.starts_with('"')) {
            return refuse("its order is not a list of member names");
        }
        changes.order.push_back(text);
    }
    const auto members_text = members->in(body);
    auto values = scan_children(members_text, Container::Object);
    if (!values) {
        return refuse("its members are not an object of member values");
    }
    changes.members.reserve(values->size());
    for (const auto& member : *values) {
        changes.members.emplace_back(member.key.in(members_text), member.value.in(members_text));
    }
    return changes;
}

bool SavedDocument::stage_whole(std::string_view text) {
    auto children = scan_children(text, Container::Object);
    if (!children) {
        return false;
    }
    // Member spans are offsets into this copy, so they stay right once commit swaps it into the
    // base.
    spliced_.assign(text);
    spliced_members_.clear();
    for (const auto& child : *children) {
        spliced_members_.push_back({child.key, child.value});
    }
    return true;
}

void SavedDocument::forget() {
    // Bumping the number makes change sets built on the dropped base stale, and without a base
    // even a matching number asks for a whole save.
    ++generation_;
    has_base_ = false;
}

std::optional<std::uint64_t> SavedDocument::generation() const {
    return has_base_ ? std::optional(generation_) : std::nullopt;
}

std::expected<std::string_view, SpliceError> SavedDocument::splice(const ChangeSet& changes) {
    const auto bad = [](std::string message) {
        return std::unexpected(SpliceError{Refusal::BadMessage, std::move(message)});
    };
    // With base 5, a change set of generation 5 is taken, 4 asks for a whole save, and 6, a number
    // never handed out, is refused.
    if (changes.generation > generation_) {
        return bad(texts::future_generation(changes.generation));
    }
    if (!has_base_ || changes.generation != generation_) {
        return std::unexpected(
            SpliceError{Refusal::NeedsWholeSave, texts::stale_generation(changes.generation)});
    }

    std::unordered_set<std::string_view> ordered;
    ordered.reserve(changes.order.size());
    for (const auto name : changes.order) {
        if (!ordered.insert(name).second) {
            return bad(
                texts::save_refused("its order names the member " + std::string(name) + " twice"));
        }
    }
    std::unordered_map<std::string_view, std::string_view> sent;
    sent.reserve(changes.members.size());
    for (const auto& [name, value] : changes.members) {
        if (!sent.emplace(name, value).second) {
            return bad(texts::save_refused("it sends the member " + std::string(name) + " twice"));
        }
        if (!ordered.contains(name)) {
            return bad(texts::save_refused("it sends the member " + std::string(name) +
                                           ", which its order leaves out"));
        }
    }
    // The pointers into members_ stay valid because members_ is only replaced in commit.
    std::unordered_map<std::string_view, const Member*> kept;
    kept.reserve(members_.size());
    for (const auto& member : members_) {
        kept.emplace(member.key.in(text_.view()), &member);
    }

    // The parts of the new text, in order, and its size.
    struct Part {
        std::string_view key;
        std::string_view value;
    };
    std::vector<Part> parts;
    parts.reserve(changes.order.size());
    // Two bytes for the braces, then per member its key, a colon, its value and a comma. The total
    // is one byte above the final text, e.g. 8 for the 7-byte {"a":1}.
    std::size_t size = 2;
    for (const auto name : changes.order) {
        std::string_view value;
        // A sent value wins over the base's; base members missing from the order are dropped from
        // the new text.
        if (const auto fresh = sent.find(name); fresh != sent.end()) {
            value = fresh->second;
        } else if (const auto old = kept.find(name); old != kept.end()) {
            value = old->second->value.in(text_.view());
        } else {
            return bad(texts::save_refused("the member " + std::string(name) +
                                           " is neither sent nor in the saved document"));
        }
        parts.push_back({name, value});
        size += name.size() + 1 + value.size() + 1;
    }

    // The parts point into text_ and the message, never into spliced_, so clearing and refilling
    // spliced_ leaves them readable.
    spliced_.clear();
    spliced_.reserve_more(size);
    spliced_members_.clear();
    spliced_.append("{");
    for (const auto& part : parts) {
        // After the opening brace the size is 1, so only the members after the first get a leading
        // comma.
        if (spliced_.size() > 1) {
            spliced_.append(",");
        }
        Member member;
        member.key.begin = spliced_.size();
        spliced_.append(part.key);
        member.key.end = spliced_.size();
        spliced_.append(":");
        member.value.begin = spliced_.size();
        spliced_.append(part.value);
        member.value.end = spliced_.size();
        spliced_members_.push_back(member);
    }
    spliced_.append("}");
    return spliced_.view();
}

std::uint64_t SavedDocument::commit() {
    swap(text_, spliced_);
    std::swap(members_, spliced_members_);
    has_base_ = true;
    // The page must name this generation in its next change set.
    return ++generation_;
}

}  // namespace nivra::bridge
