#include "vbvmodel.h"

#include <algorithm>

namespace kvrencoder {

void PictureSizes::Feed(const std::uint8_t* data, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i, ++at_) {
        window_ = window_ << 8 | data[i];
        if ((window_ & 0xFFFFFF00u) != 0x00000100u) continue;
        const std::uint8_t code = data[i];
        // A picture, or the headers that open the next one, end the picture before.
        if (code != 0x00 && code != 0xB3 && code != 0xB8) continue;
        const std::uint64_t start = at_ - 3;
        if (inPicture_) {
            sizes_.push_back(start - unitStart_);
            unitStart_ = start;
            inPicture_ = false;
        }
        if (code == 0x00) inPicture_ = true;
    }
}

std::vector<std::uint64_t> PictureSizes::Finish()
{
    if (inPicture_) sizes_.push_back(at_ - unitStart_);
    inPicture_ = false;
    return std::move(sizes_);
}

VbvVerdict SimulateVbv(const std::vector<std::uint64_t>& pictureBytes, const VbvModel& model)
{
    VbvVerdict verdict;
    const double perPicture = model.bitRate / model.frameRate;
    double level = model.initialBits;
    verdict.lowest = level;
    for (std::size_t n = 0; n < pictureBytes.size(); ++n) {
        level -= 8.0 * static_cast<double>(pictureBytes[n]);
        verdict.lowest = std::min(verdict.lowest, level);
        if (level < 0 && verdict.picture < 0) {
            verdict.underflow = true;
            verdict.picture = static_cast<std::int64_t>(n);
        }
        level = std::max(level, 0.0) + perPicture;
        if (level > model.bufferBits) {
            if (model.constantRate && verdict.picture < 0) {
                verdict.overflow = true;
                verdict.picture = static_cast<std::int64_t>(n);
            }
            level = model.bufferBits;
        }
    }
    return verdict;
}

} // namespace kvrencoder
