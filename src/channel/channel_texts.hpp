/*
 * Builds the document channel's user-facing messages, reusing the bridge's refusal wording so that
 * save failures from either path read alike.
 */
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "bridge/bridge_texts.hpp"

// The document channel's own answers, in the bridge's words.
namespace nivra::channel::texts {

using bridge::texts::refused_message;
using bridge::texts::save_refused;

// step is a verb such as create, size, map, seal or inspect, as shared_memory.cpp passes it;
// reason is the system's error text.
inline std::string shared_memory_failed(std::string_view step, std::string_view reason) {
    return "Nivra could not " + std::string(step) + " shared memory for the document (" +
           std::string(reason) + ").";
}

// Worded as a save refusal, naming the buffer's actual size in bytes.
inline std::string length_beyond_buffer(std::size_t size) {
    return save_refused("its length goes beyond its buffer of " + std::to_string(size) + " bytes");
}

inline constexpr std::string_view body_not_text = "A save body must be text.";

inline constexpr std::string_view not_sealed =
    "The save was refused: its buffer could still change. Nothing was written.";

inline constexpr std::string_view stale_load =
    "The document was asked for again before this answer arrived, so this answer was dropped.";

inline constexpr std::string_view no_document_bytes =
    "The desktop host's load answer carried no document.";

inline constexpr std::string_view channel_closed =
    "The window's document channel closed before Nivra answered.";

}  // namespace nivra::channel::texts
