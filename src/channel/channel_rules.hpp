#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// What the web-process extension and the window agree on for the document's
// bytes: the names of their messages, and the order of the page's loads. No
// toolkit here.
namespace nivra::channel {

// The page asks for the document: params (s token).
inline constexpr std::string_view load_request = "nivra-load";
// The page hands over bytes: params (s token, s command, t length) and the
// sealed memory file as the message's one file descriptor.
inline constexpr std::string_view save_request = "nivra-save";
// The load's answer: params (b stored, t length), and the sealed memory file
// when a document is stored.
inline constexpr std::string_view document_reply = "nivra-document";
// A save's answer: params (s answer), the save body's JSON answer.
inline constexpr std::string_view answer_reply = "nivra-answer";
// A refusal: params (s message).
inline constexpr std::string_view error_reply = "nivra-error";

// The longest command name a save message may carry.
inline constexpr std::size_t max_command_length = 32;

// Numbers the page's loads, so that an answer to a load the page has since
// asked again for is recognised and dropped.
class LoadTurns {
  public:
    [[nodiscard]] std::uint64_t ask() { return ++latest_; }
    [[nodiscard]] bool current(std::uint64_t turn) const { return turn == latest_; }

  private:
    std::uint64_t latest_ = 0;
};

}  // namespace nivra::channel
