#pragma once
// The window icon: 32 x 32 pixels, 8-bit RGBA, drawn at compile time (icon.cpp).
#include <array>
#include <cstdint>

namespace qv::app {

constexpr int kIconSize = 32;
using IconPixels = std::array<std::uint8_t, kIconSize * kIconSize * 4>;

const IconPixels& window_icon();

}  // namespace qv::app
