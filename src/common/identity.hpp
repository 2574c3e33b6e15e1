#pragma once

#include <string_view>

// What Nivra is; fixed at build time.
namespace nivra::identity {

inline constexpr std::string_view product_name = "Nivra";
inline constexpr std::string_view version = "0.1.0";
inline constexpr std::string_view description = "Nivra local-first prototype";
inline constexpr std::string_view package_name = "nivra-prototype";
// Also names the per-user data directory and the keyring service.
inline constexpr std::string_view identifier = "app.nivra";

}  // namespace nivra::identity
