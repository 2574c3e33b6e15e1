#pragma once

#include <string_view>

#include "common/identity.hpp"

// How its one window looks.
namespace nivra::window {

inline constexpr std::string_view label = "main";
inline constexpr std::string_view title = identity::product_name;
inline constexpr int width = 1240;
inline constexpr int height = 860;
inline constexpr int min_width = 980;
inline constexpr int min_height = 700;
// The page's own background colour (--bg in ui/page/styles.css): the window
// shows it from its first frame, so there is no white flash before the page
// has painted.
inline constexpr std::string_view background = "#f5efe7";

}  // namespace nivra::window
