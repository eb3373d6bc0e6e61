#include "testkit/referencepicture.h"

#include "gfx/bitmap.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>

namespace testkit {
namespace {

// Small pictures are enlarged in the diff so each pixel can be seen.
constexpr int kLargestEnlarged = 96;
constexpr int kEnlargement = 4;
constexpr int kGap = 2;

TColor Pale(TColor c)
{
    auto pale = [](int v) { return (v + 3 * 255) / 4; };
    return static_cast<TColor>(pale(c & 0xFF) | pale((c >> 8) & 0xFF) << 8 | pale((c >> 16) & 0xFF) << 16);
}

TBitmap Diff(const TBitmap& expected, const TBitmap& rendered)
{
    const int w = std::max(expected.Width(), rendered.Width()), h = std::max(expected.Height(), rendered.Height());
    const int scale = std::max(w, h) <= kLargestEnlarged ? kEnlargement : 1;
    TBitmap diff((3 * w + 2 * kGap) * scale, h * scale);
    auto put = [&](int panel, int x, int y, TColor c) {
        for (int dy = 0; dy < scale; ++dy)
            for (int dx = 0; dx < scale; ++dx) diff.SetPixel(((w + kGap) * panel + x) * scale + dx, y * scale + dy, c);
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool inExpected = x < expected.Width() && y < expected.Height();
            const bool inRendered = x < rendered.Width() && y < rendered.Height();
            if (inExpected) put(0, x, y, expected.Pixel(x, y));
            if (inRendered) put(1, x, y, rendered.Pixel(x, y));
            const bool same = inExpected && inRendered && expected.Pixel(x, y) == rendered.Pixel(x, y);
            put(2, x, y, same ? Pale(expected.Pixel(x, y)) : clRed);
        }
    return diff;
}

std::string Hex(TColor c)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text = "0x";
    for (int shift = 20; shift >= 0; shift -= 4) text += digits[(c >> shift) & 0xF];
    return text;
}

} // namespace

TBitmap Crop(const TBitmap& picture, int left, int top, int width, int height)
{
    TBitmap part(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) part.SetPixel(x, y, picture.Pixel(left + x, top + y));
    return part;
}

std::string CompareWithReference(const TBitmap& rendered, const std::string& reference)
{
    const char* root = std::getenv("KELDARA_SOURCE_DIR");
    if (!root || !*root) return "KELDARA_SOURCE_DIR does not name the source tree";
    const std::filesystem::path path = std::filesystem::path(root) / reference;
    const char* update = std::getenv("KELDARA_UPDATE_REFERENCES");
    if (update && std::string(update) == "1") {
        std::filesystem::create_directories(path.parent_path());
        rendered.SaveToFile(path.string());
        return "";
    }
    TBitmap expected;
    try {
        expected.LoadFromFile(path.string());
    } catch (const std::exception& e) {
        return "no reference picture " + path.string() + " (" + e.what() + ")";
    }
    std::string what;
    int differing = 0;
    if (expected.Width() != rendered.Width() || expected.Height() != rendered.Height()) {
        what = "the rendered picture is " + std::to_string(rendered.Width()) + " x " + std::to_string(rendered.Height()) +
               ", the reference " + std::to_string(expected.Width()) + " x " + std::to_string(expected.Height());
    } else {
        for (int y = 0; y < rendered.Height(); ++y)
            for (int x = 0; x < rendered.Width(); ++x)
                if (expected.Pixel(x, y) != rendered.Pixel(x, y) && differing++ == 0)
                    what = "first at (" + std::to_string(x) + ", " + std::to_string(y) + "): " +
                           Hex(rendered.Pixel(x, y)) + " where the reference has " + Hex(expected.Pixel(x, y));
        if (differing == 0) return "";
        what = std::to_string(differing) + " pixel(s) differ from the reference, " + what;
    }
    const std::filesystem::path name = path.stem();
    const std::filesystem::path out = std::filesystem::absolute(name);
    rendered.SaveToFile(out.string() + ".rendered.bmp");
    Diff(expected, rendered).SaveToFile(out.string() + ".diff.bmp");
    return reference + ": " + what + "; see " + out.string() + ".diff.bmp (reference | rendered | differences)";
}

} // namespace testkit
