#pragma once
// Big-endian reads, the byte order of JPEG and PNG headers. The caller makes
// sure the bytes are there.
#include <cstdint>

namespace eng {

constexpr std::uint16_t bigEndian16(const std::uint8_t* bytes) {
    return static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);
}

constexpr std::uint32_t bigEndian32(const std::uint8_t* bytes) {
    return std::uint32_t{bigEndian16(bytes)} << 16 | bigEndian16(bytes + 2);
}

}  // namespace eng
