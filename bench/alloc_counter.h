// Counts every heap allocation made in this process: the global operator new
// is replaced here, and the host library and the plugin use it too.
#pragma once

#include <cstddef>

namespace bwkbench {

std::size_t allocationCount();

}  // namespace bwkbench
