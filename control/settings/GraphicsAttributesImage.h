// The stored image of GraphicsAttributes: 296 bytes, little-endian, IEEE floats, packed and
// unpacked field by field (never by copying the object).
//   0 reserved u32, 4 reserved u32, 8 view size f32, 12 quality i32, 16 projection i32,
//  20 four lights of 24 bytes (reserved u32, direction x y z f32, colour r g b a, enabled u8,
//     3 reserved), 116 depth cue i32, 120 stereo i32, 124 stereo angle f32, 128 stereo
//     separation f32, 132 stereo skew f32, 136 perspective angle f32, 140 background r g b a,
// 144 line width f32, 148 font scale f32, 152 fast render i32, 156 far adjustment f32,
// 160 near adjustment f32, 164 reserved u32, 168 model matrix as 16 f64 in element order.
// Reserved bytes are written as zero and never read.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace Halcyne {
class GraphicsAttributes;
}

inline constexpr std::size_t kGraphicsAttributesImageSize = 296;

std::vector<uint8_t> PackGraphicsAttributes(const Halcyne::GraphicsAttributes& attributes);
// Nothing for an image of another size or one holding a number that is not finite; the
// quality is clamped into 0 (low) to 3 (ultra).
std::optional<Halcyne::GraphicsAttributes> UnpackGraphicsAttributes(const std::vector<uint8_t>& image);
