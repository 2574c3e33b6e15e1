#pragma once

#include <cstddef>
#include <string_view>

// What Nivra is; fixed at build time.
namespace nivra::identity {

inline constexpr std::string_view product_name = "Nivra";
inline constexpr std::string_view version = "0.1.0";
inline constexpr std::string_view description = "Nivra local-first prototype";
inline constexpr std::string_view package_name = "nivra-prototype";
// Also names the per-user data directory and the keyring service.
inline constexpr std::string_view identifier = "app.nivra";
// The command, the Debian package and the window's class name.
inline constexpr std::string_view executable = "nivra";

// The version's three numbers, for interfaces that want them apart.
struct VersionNumbers {
    unsigned major = 0;
    unsigned minor = 0;
    unsigned micro = 0;
};

constexpr VersionNumbers version_numbers() {
    unsigned parts[3] = {0, 0, 0};
    std::size_t part = 0;
    for (const char c : version) {
        if (c == '.') {
            ++part;
        } else if (part < 3) {
            parts[part] = parts[part] * 10 + static_cast<unsigned>(c - '0');
        }
    }
    return {parts[0], parts[1], parts[2]};
}

}  // namespace nivra::identity
