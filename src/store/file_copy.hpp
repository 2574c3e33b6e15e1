#pragma once

#include "common/result.hpp"

namespace nivra::store {

// Copies everything from the start of `from` to the start of the empty file
// `to`, letting the kernel do the work: a reflink where the file system
// shares extents, else copy_file_range, else a read/write loop where neither
// is possible (other file systems, old kernels). The failure carries the
// system's description.
[[nodiscard]] Status copy_file_contents(int from, int to);

}  // namespace nivra::store
