#pragma once
// Numbers stored most significant byte first, as PNG chunks, SCSI command
// blocks and drives' replies hold them. The caller makes sure the bytes are
// there; readers of untrusted bytes check the length before they read.
#include <cstdint>

inline std::uint16_t ReadBe16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

inline std::uint32_t ReadBe32(const std::uint8_t* p)
{
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

inline void WriteBe16(std::uint8_t* p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v >> 8);
    p[1] = static_cast<std::uint8_t>(v);
}

inline void WriteBe24(std::uint8_t* p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v >> 16);
    WriteBe16(p + 1, v);
}

inline void WriteBe32(std::uint8_t* p, std::uint32_t v)
{
    WriteBe16(p, v >> 16);
    WriteBe16(p + 2, v);
}
