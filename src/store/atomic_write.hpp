#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>

#include "common/result.hpp"
#include "store/gcm.hpp"

namespace nivra::store {

// Produces a file's content by handing it, piece by piece, to `write`. An
// error from `write` must be returned unchanged; any other error stops the
// replacement and is returned as is.
using ContentWriter = std::function<Status(const ByteSink& write)>;

// The temporary file beside `path` that a replacement is written to first:
// the extension replaced by "bin.tmp" (nivra-data.bin → nivra-data.bin.tmp).
[[nodiscard]] std::filesystem::path temporary_path_for(const std::filesystem::path& path);

// Replaces the file at `path` so that it holds either its old or its whole new
// content, even across a crash or power cut: the parent is created, the
// content goes to the temporary file (mode 0600), is synced to the device and
// renamed over `path`, and the directory is synced. Until the rename the file
// at `path` is never touched; a failed attempt leaves the temporary file for
// the next one to truncate.
[[nodiscard]] Status write_atomically(const std::filesystem::path& path,
                                      const ContentWriter& produce);
// A rename is only durable once the directory that records it is synced.
[[nodiscard]] Status sync_directory(const std::filesystem::path& directory);
[[nodiscard]] Status write_atomically(const std::filesystem::path& path,
                                      std::span<const std::uint8_t> bytes);

}  // namespace nivra::store
