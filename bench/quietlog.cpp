// FFmpeg's notes on the clips a benchmark decodes ("Header missing" where a
// cut ends an audio frame) would land in the middle of its table. The
// benchmarks report their own failures; the library stays quiet, in the
// benchmark and in the sides it runs as children of its own.
extern "C" {
#include <libavutil/log.h>
}

namespace {

const bool kQuiet = [] {
    av_log_set_level(AV_LOG_QUIET);
    return true;
}();

} // namespace
