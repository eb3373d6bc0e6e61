#pragma once
// Subtitle text as editors save it in UTF-16: with the byte-order mark, or
// without one as some write it. The text given is UTF-8 below U+10000.
#include <string>

namespace testkit {

inline std::string Utf16(const std::string& utf8, bool little, bool mark = true)
{
    std::string out = !mark ? "" : little ? "\xFF\xFE" : "\xFE\xFF";
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        unsigned unit = static_cast<unsigned char>(utf8[i]);
        if (unit >= 0xE0) {
            unit = (unit & 0x0F) << 12 | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F) << 6 |
                   (static_cast<unsigned char>(utf8[i + 2]) & 0x3F);
            i += 2;
        } else if (unit >= 0xC0) {
            unit = (unit & 0x1F) << 6 | (static_cast<unsigned char>(utf8[++i]) & 0x3F);
        }
        const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        out += little ? low : high;
        out += little ? high : low;
    }
    return out;
}

} // namespace testkit
