#pragma once
#include <cstddef>
namespace keptfuzz {
inline void CheckInput(const char*, std::size_t) {}
}  // namespace keptfuzz
