#pragma once
// The decoder's video buffer (VBV) as an MPEG-1/2 elementary stream fills it:
// the stream comes in at `bitRate` and each picture leaves the buffer whole
// at its decoding time, one picture period after the last. At a variable rate
// the buffer stops filling when it is full; at a constant rate it cannot stop,
// and a stream that does not keep it below full overflows it.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kvrencoder {

// The pictures' sizes in bytes, read from the stream as it goes by: each
// picture with the sequence and group headers before it.
class PictureSizes {
public:
    void Feed(const std::uint8_t* data, std::size_t size);
    // The sizes, the last picture ending where the stream ends.
    std::vector<std::uint64_t> Finish();

private:
    std::vector<std::uint64_t> sizes_;
    std::uint32_t window_ = 0xFFFFFFFF;   // the last four bytes
    std::uint64_t at_ = 0;                // bytes seen
    std::uint64_t unitStart_ = 0;         // where the picture being read began
    bool inPicture_ = false;
};

struct VbvModel {
    double bitRate = 0;       // bits per second coming in
    double frameRate = 25;    // pictures per second leaving
    double bufferBits = 0;
    double initialBits = 0;   // the buffer's level when the first picture leaves
    bool constantRate = false;
};

struct VbvVerdict {
    bool underflow = false;   // a picture was not wholly there at its time
    bool overflow = false;    // a constant-rate stream came in faster than it left
    std::int64_t picture = -1;   // the first picture that did either
    double lowest = 0;        // the lowest level just after a picture left, in bits
};

VbvVerdict SimulateVbv(const std::vector<std::uint64_t>& pictureBytes, const VbvModel& model);

} // namespace kvrencoder
