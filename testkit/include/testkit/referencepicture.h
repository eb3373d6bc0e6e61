#pragma once
// Drawing tests compare the whole picture they rendered with a reference
// picture kept in the tree (tests/<folder>/references/NAME.bmp), pixel for
// pixel, rather than probe a few pixels a wrong drawing may still get right.
#include <string>

class TBitmap;

namespace testkit {

// The part of `picture` at (left, top), width x height.
TBitmap Crop(const TBitmap& picture, int left, int top, int width, int height);

// "" when `rendered` matches the reference picture at `reference` (a path in
// the source tree, which KELDARA_SOURCE_DIR names) in size and every pixel.
// Otherwise what differs; the rendered picture (NAME.rendered.bmp) and a diff
// picture (NAME.diff.bmp: reference, rendered, and the differing pixels in red
// over a pale reference, side by side and enlarged) are then written into the
// test's working folder for a look. With KELDARA_UPDATE_REFERENCES=1 the
// rendered picture becomes the reference.
std::string CompareWithReference(const TBitmap& rendered, const std::string& reference);

} // namespace testkit
