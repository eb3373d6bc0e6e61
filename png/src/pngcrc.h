#pragma once
// CRC-32 of the PNG format; its numbers are big-endian (rtl/bigendian.h).
#include "rtl/bigendian.h"

#include <cstddef>
#include <cstdint>

namespace pngdetail {

// Continues a running CRC; start at 0xFFFFFFFF and invert the end result.
std::uint32_t update_crc(std::uint32_t crc, const std::uint8_t* buffer, std::size_t length);
std::uint32_t ByteSwap(std::uint32_t value);

} // namespace pngdetail
