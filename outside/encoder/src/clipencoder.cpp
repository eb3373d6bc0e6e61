#include "clipencoder.h"

#include "encodegraph.h"
#include "streamencoder.h"
#include "vbvmodel.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

namespace kvrencoder {
namespace {

constexpr double kUnits = 10000000.0;   // the graph's time unit, 100 ns

// A clip is encoded in as many stretches at once as there are pairs of cores
// (each keeps about two busy: its decoding, scaling and encoding), none
// shorter than this: each starts with a seek and a decode up to its place.
constexpr double kMinStretchSeconds = 12;
constexpr int kCoresPerStretch = 2;
// Each stretch's encoder works on one thread: the stretches keep the cores
// busy, and every slice thread more holds a copy of the encoder's tables.
constexpr int kStretchSliceThreads = 1;

// The decoder buffers of the disc kinds, filled at the highest rate a player
// reads the video at: a DVD's 9.8 Mb/s, an SVCD's ceiling as the encoder sets it.
VbvModel BufferModelOf(const ClipJob& job)
{
    VbvModel model;
    model.frameRate = job.ntsc ? 30000.0 / 1001.0 : 25.0;
    if (job.mpegVersion == 1) {
        model.bitRate = job.videoBitRate;
        model.bufferBits = 40 * 1024 * 8;
        model.constantRate = true;
    } else if (job.width == 480) {
        model.bitRate = 2516000;
        model.bufferBits = 112 * 1024 * 8;
    } else {
        model.bitRate = 9800000;
        model.bufferBits = 224 * 1024 * 8;
    }
    model.initialBits = model.bufferBits * 3 / 4;
    return model;
}

// Appends `part` to `out`, feeding what passes to `sizes`.
bool Append(std::FILE* out, const std::string& part, PictureSizes& sizes)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(part.c_str(), "rb"), std::fclose);
    if (!in) return false;
    std::vector<std::uint8_t> buffer(1 << 20);
    for (;;) {
        const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), in.get());
        if (n == 0) return !std::ferror(in.get());
        sizes.Feed(buffer.data(), n);
        if (std::fwrite(buffer.data(), 1, n, out) != n) return false;
    }
}

} // namespace

struct ClipEncoder::State {
    // A stretch of the clip's pictures encoded on a thread and a graph of its own.
    struct Stretch {
        VideoStretch place;
        std::int64_t offsetUnits = 0;   // its seek point from the range's start, in the graph's unit
        std::unique_ptr<VideoEncoder> video;
        std::atomic<bool> full{false};    // it has all its pictures
        std::atomic<bool> ended{false};   // its thread is done
        std::thread thread;
    };

    ClipJob job;
    ClipProgress* progress = nullptr;
    const std::atomic<bool>* cancel = nullptr;   // a stop drops samples at once

    // The range asked for, in the times the samples carry: `skip` is what the
    // source could not seek past, `span` the length kept from there.
    double skip = 0;
    double span = std::numeric_limits<double>::infinity();

    // Written on the streaming threads, read by the run loop.
    std::atomic<bool> active{false};
    std::atomic<bool> failed{false};
    std::atomic<bool> videoDone{false}, audioDone{false};
    double lastVideo = 0;          // end of the last picture taken (video thread)
    std::atomic<double> audioSeconds{0};   // sound taken (audio thread)
    std::chrono::steady_clock::time_point began;
    mutable std::mutex errorMutex;
    std::string error;

    std::unique_ptr<VideoEncoder> video;
    std::unique_ptr<AudioEncoder> audio;
    // The clip's other stretches, while it is encoded in stretches; `video` is then its last.
    std::vector<std::unique_ptr<Stretch>> stretches;
    std::int64_t lastFirst = 0;          // the last stretch's first picture
    std::int64_t lastOffsetUnits = 0;    // and its seek point, as Stretch::offsetUnits
    std::atomic<bool> halt{false};       // the stretches stop
    std::vector<std::string> parts;      // their files, joined in order after the first
    bool built = false, buildFailed = false;
    bool serialOnly = false;       // encode in one piece
    bool ran = false;              // the graph stopped where a run left it, not at the clip's start
    // Last: the graph goes first, so no sample reaches the encoders while they are taken down.
    EncodeGraph graph;

    ~State() { StopStretches(); }

    void Fail(const std::string& why)
    {
        std::lock_guard lock(errorMutex);
        if (error.empty()) error = why;
        failed.store(true);
    }

    // A picture's time from the range's start, as the whole clip's graph gives
    // it: a stretch's graph counts from its own seek point.
    double PictureTime(double start, std::int64_t offsetUnits) const
    {
        if (offsetUnits == 0) return start - skip;
        return static_cast<double>(std::llround(start * kUnits) + offsetUnits) / kUnits;
    }

    void OnPicture(const PictureSample& sample)
    {
        if (!active.load() || failed.load() || videoDone.load() || cancel->load()) return;
        try {
            const double t = PictureTime(sample.start, lastOffsetUnits);
            if (t >= span) {
                videoDone.store(true);
                return;
            }
            if (t < -1e-6) return;   // before the range the source could not seek to
            video->Take(graph.Picture(), sample, t);
            lastVideo = std::min(span, std::max(lastVideo, sample.stop - skip));
            Report();
        } catch (const std::exception& e) {
            Fail(e.what());
        }
    }

    void OnSound(const SoundSample& sample)
    {
        if (!active.load() || failed.load() || audioDone.load() || cancel->load()) return;
        try {
            const SoundShape& shape = graph.Sound();
            const double rate = shape.sampleRate, t = sample.start - skip;
            const int dropped = t < 0 ? static_cast<int>(std::min<double>(sample.frames, std::ceil(-t * rate))) : 0;
            const double room = (span - std::max(t, 0.0)) * rate;
            const int kept = static_cast<int>(std::max(0.0, std::min<double>(sample.frames - dropped, room)));
            if (kept > 0) {
                audio->Take(sample.data + static_cast<std::size_t>(dropped) * shape.channels, kept, shape.channels,
                            shape.sampleRate);
                audioSeconds.store(audioSeconds.load() + kept / rate);
            }
            if (t + sample.frames / rate >= span) audioDone.store(true);
        } catch (const std::exception& e) {
            Fail(e.what());
        }
    }

    // The last picture held on, a second's pictures at a time, so that the
    // progress moves and a stop is seen while a long tail of sound is encoded.
    static constexpr int kPadFrames = 30;

    // Between the graph's polls: once the pictures have ended, they keep pace
    // with the sound that goes on.
    void KeepPictureWithSound()
    {
        if (!active.load() || failed.load() || !(graph.VideoEnded() || videoDone.load())) return;
        try {
            const double upTo = std::min(audioSeconds.load(), span);
            if (video->Seconds() >= upTo) return;
            video->Pad(upTo, kPadFrames);
            Report();
        } catch (const std::exception& e) {
            Fail(e.what());
        }
    }

    // Pictures encoded so far, over every stretch.
    std::int64_t FramesDone() const
    {
        std::int64_t frames = video ? video->Frames() - lastFirst : 0;
        for (const auto& stretch : stretches) frames += stretch->video->Frames() - stretch->place.first;
        return frames;
    }

    void Report()
    {
        const std::int64_t frames = FramesDone();
        progress->Advance(std::min(frames / FrameRate(), span));
        progress->frame.store(static_cast<std::int32_t>(frames));
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        if (elapsed > 0.2) progress->framesPerSecond.store(static_cast<float>(frames / elapsed));
    }

    double FrameRate() const { return job.ntsc ? 30000.0 / 1001.0 : 25.0; }

    void RemoveOutputs()
    {
        StopStretches();
        video.reset();
        audio.reset();
        std::error_code ec;
        std::filesystem::remove(job.videoOutput, ec);
        std::filesystem::remove(job.audioOutput, ec);
        RemoveParts();
    }

    void RemoveParts()
    {
        std::error_code ec;
        for (const std::string& part : parts) std::filesystem::remove(part, ec);
        parts.clear();
    }

    // Ends the stretches' threads and lets their encoders go (files stay).
    void StopStretches()
    {
        halt.store(true);
        for (auto& stretch : stretches)
            if (stretch->thread.joinable()) stretch->thread.join();
        stretches.clear();
        halt.store(false);
    }

    int StretchCount(double seconds) const;
    bool StartStretches(double from, double to);
    void EncodeStretch(Stretch& stretch, double from);
    bool AwaitStretches(const std::atomic<bool>& stop);
    bool JoinStretches();

    bool Build()
    {
        if (built || buildFailed) return built;
        GraphSinks sinks;
        sinks.picture = [this](const PictureSample& sample) { OnPicture(sample); };
        sinks.sound = [this](const SoundSample& sample) { OnSound(sample); };
        std::string why;
        built = graph.Build(job.source, job.sampleRate, std::move(sinks), &why);
        buildFailed = !built;
        if (!built) Fail(why);
        return built;
    }

    ClipResult Encode(double start, double end, const std::atomic<bool>& stop);
};

ClipEncoder::ClipEncoder(ClipJob job) : state_(std::make_unique<State>()) { state_->job = std::move(job); }

ClipEncoder::~ClipEncoder() = default;

bool ClipEncoder::BuildGraph() { return state_->Build(); }

ClipResult ClipEncoder::Run(double start, double end, ClipProgress& progress, const std::atomic<bool>& cancel)
{
    State& s = *state_;
    s.progress = &progress;
    s.cancel = &cancel;
    progress.Reset();
    ClipResult result = ClipResult::Failed;
    try {
        result = s.Encode(start, end, cancel);
    } catch (const std::exception& e) {
        s.Fail(e.what());
        result = ClipResult::Failed;
    }
    s.active.store(false);
    if (result == ClipResult::Failed || result == ClipResult::Cancelled) s.RemoveOutputs();
    return result;
}

ClipResult ClipEncoder::State::Encode(double start, double end, const std::atomic<bool>& stop)
{
    Build();
    if (!built) return ClipResult::Failed;
    videoDone.store(false);
    audioDone.store(false);
    lastVideo = 0;
    audioSeconds.store(0);

    // The range: both 0 is the whole clip; an end at or before the start, or at
    // or past the clip's length, runs to the clip's end. That end is where the
    // streams run out, not the length the file states: one worked out from time
    // stamps may leave out the last picture.
    const double length = graph.Seconds();
    const double open = std::numeric_limits<double>::infinity();
    double from = 0, to = open;
    if (start > 0 || end > 0) {
        from = std::max(0.0, start);
        if (end > from && !(length > 0 && end >= length)) to = end;
    }
    if (from >= to || (length > 0 && from >= length)) throw EncodeFailure("the range is empty");
    span = to - from;
    skip = 0;
    lastFirst = lastOffsetUnits = 0;
    const bool stretched = !serialOnly && StartStretches(from, to);
    if (!stretched && (from > 0 || to < open || ran) && !graph.Seek(from, to)) skip = from;   // trimmed here instead
    ran = true;

    if (!stretched) video = std::make_unique<VideoEncoder>(job);
    audio = std::make_unique<AudioEncoder>(job);
    began = std::chrono::steady_clock::now();
    active.store(true);
    const bool sound = graph.HasSound();
    EncodeGraph::Outcome outcome = graph.Run(
        stop, [&] { return failed.load() || (videoDone.load() && (audioDone.load() || !sound)); },
        [&] { KeepPictureWithSound(); });
    active.store(false);
    if (stop.load() || outcome == EncodeGraph::Outcome::Cancelled) {
        StopStretches();
        video->Abort();
        return ClipResult::Cancelled;
    }
    if (outcome == EncodeGraph::Outcome::CutShort) {
        // What is there would pass for a shorter clip: the user is told instead.
        Fail("the file is cut short");
        StopStretches();
        video->Abort();
        return ClipResult::Failed;
    }
    if (failed.load() || outcome == EncodeGraph::Outcome::Failed) {
        if (!failed.load()) Fail("the source could not be decoded");
        StopStretches();
        video->Abort();
        return ClipResult::Failed;
    }

    // The clip runs as long as the longer of its streams within the range;
    // the picture is held to the end, a source without sound gets silence.
    double total = std::max({video->Seconds(), lastVideo, audioSeconds.load()});
    total = std::min(total, span);
    while (video->Seconds() < total) {
        const std::int64_t before = video->Frames();
        if (stop.load()) {
            StopStretches();
            video->Abort();
            return ClipResult::Cancelled;
        }
        video->Pad(total, kPadFrames);
        Report();
        if (video->Frames() == before) break;   // within a picture of the end
    }
    video->Finish(total);
    if (!sound) audio->Silence(std::llround(total * audio->Rate()));
    audio->Finish();
    if (stretched) {
        if (!AwaitStretches(stop)) return stop.load() ? ClipResult::Cancelled : ClipResult::Failed;
        if (!JoinStretches()) {
            if (failed.load()) return ClipResult::Failed;
            // The joins would leave a player's buffer short: the clip is encoded in one piece instead.
            serialOnly = true;
            ClipResult again = Encode(start, end, stop);
            serialOnly = false;
            return again;
        }
    }
    progress->Advance(total);
    progress->frame.store(static_cast<std::int32_t>(video->Frames()));
    return sound ? ClipResult::Encoded : ClipResult::EncodedSilentAudio;
}

int ClipEncoder::State::StretchCount(double seconds) const
{
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const int wanted = job.stretches > 0 ? job.stretches : cores / kCoresPerStretch;
    return std::max(1, std::min(wanted, static_cast<int>(seconds / kMinStretchSeconds)));
}

// Plans the stretches over the video of the range [from, to) and starts all but
// the last, which the clip's own graph encodes with the sound. False (nothing
// started) when the clip is encoded in one piece.
bool ClipEncoder::State::StartStretches(double from, double to)
{
    // Only a variable rate lets each stretch start from the buffer level the
    // one before leaves it: at a constant rate the levels would have to match.
    if (job.mpegVersion == 1 || graph.VideoSeconds() <= 0) return false;
    const double seconds = std::min(to, graph.VideoSeconds()) - from;
    const int count = StretchCount(seconds);
    if (count < 2) return false;
    const double rate = FrameRate();
    const std::int64_t gop = job.ntsc ? 18 : 15, pictures = static_cast<std::int64_t>(seconds * rate);
    std::vector<std::int64_t> firsts{0};
    for (int k = 1; k < count; ++k) {
        const std::int64_t first = std::llround(static_cast<double>(pictures) * k / count / gop) * gop;
        if (first > firsts.back() && first + gop < pictures) firsts.push_back(first);
    }
    if (firsts.size() < 2) return false;
    // Each graph starts a picture early: the picture shown at a stretch's first
    // may begin up to half a picture before it.
    auto seekPoint = [&](std::int64_t first) { return first > 0 ? from + (first - 1) / rate : from; };
    const auto units = [](double at) { return static_cast<std::int64_t>(at * kUnits); };
    lastFirst = firsts.back();
    const double lastSeek = seekPoint(lastFirst);
    // The clip's graph: its sound over the whole range as in one piece, its
    // video from the last stretch on.
    const bool moveSound = from > 0 || !std::isinf(to) || ran;
    if ((moveSound && !graph.SeekSound(from, to)) || !graph.SeekVideo(lastSeek, to)) return false;
    lastOffsetUnits = units(lastSeek) - units(from);
    VideoStretch last;
    last.path = job.videoOutput + ".part" + std::to_string(firsts.size() - 1);
    last.first = lastFirst;
    last.sliceThreads = kStretchSliceThreads;
    parts.push_back(last.path);
    video = std::make_unique<VideoEncoder>(job, last);
    for (std::size_t k = 0; k + 1 < firsts.size(); ++k) {
        auto stretch = std::make_unique<Stretch>();
        stretch->place.path = k == 0 ? job.videoOutput : job.videoOutput + ".part" + std::to_string(k);
        stretch->place.first = firsts[k];
        stretch->place.end = firsts[k + 1];
        stretch->place.last = false;
        stretch->place.sliceThreads = kStretchSliceThreads;
        stretch->offsetUnits = units(seekPoint(firsts[k])) - units(from);
        if (k > 0) parts.insert(parts.end() - 1, stretch->place.path);
        stretch->video = std::make_unique<VideoEncoder>(job, stretch->place);
        stretches.push_back(std::move(stretch));
    }
    for (auto& stretch : stretches) {
        Stretch* s = stretch.get();
        s->thread = std::thread([this, s, from] {
            pthread_setname_np(pthread_self(), "kvr-stretch");
            EncodeStretch(*s, from);
            s->ended.store(true);
        });
    }
    return true;
}

// One stretch on its own thread: its graph from its seek point, its pictures
// from its first to its end, the stretch's file finished.
void ClipEncoder::State::EncodeStretch(Stretch& stretch, double from)
{
    try {
        EncodeGraph own;
        GraphSinks sinks;
        sinks.picture = [&](const PictureSample& sample) {
            if (halt.load() || failed.load() || stretch.full.load()) return;
            try {
                const double t = PictureTime(sample.start, stretch.offsetUnits);
                if (t < -1e-6 || t >= span) return;
                stretch.video->Take(own.Picture(), sample, t);
                if (stretch.video->Full()) stretch.full.store(true);
            } catch (const std::exception& e) {
                Fail(e.what());
            }
        };
        std::string why;
        if (!own.Build(job.source, job.sampleRate, std::move(sinks), &why)) throw EncodeFailure(why);
        const double at = from + static_cast<double>(stretch.offsetUnits) / kUnits;
        // Only its video: its graph takes no sound.
        if (!own.SeekVideo(at, std::numeric_limits<double>::infinity()))
            throw EncodeFailure("the source cannot be positioned");
        const EncodeGraph::Outcome outcome =
            own.Run(halt, [&] { return failed.load() || stretch.full.load(); });
        if (halt.load() || failed.load()) {
            stretch.video->Abort();
            return;
        }
        if (outcome == EncodeGraph::Outcome::CutShort) throw EncodeFailure("the file is cut short");
        if (outcome != EncodeGraph::Outcome::Complete) throw EncodeFailure("the source could not be decoded");
        stretch.video->Finish(0);   // to its end, holding its last picture where the video stops short
    } catch (const std::exception& e) {
        Fail(e.what());
        stretch.video->Abort();
    }
}

// Waits for every stretch, reporting the progress; false when stopped or failed.
bool ClipEncoder::State::AwaitStretches(const std::atomic<bool>& stop)
{
    for (auto& stretch : stretches) {
        while (!stretch->ended.load() && !stop.load() && !failed.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            Report();
        }
        if (stop.load() || failed.load()) break;
        stretch->thread.join();
    }
    const bool ok = !stop.load() && !failed.load();
    StopStretches();
    if (!ok) video->Abort();
    return ok;
}

// Joins the stretches' files in order into the clip's video file; false when the
// joined stream would not keep the decoder's buffer from running dry (the clip's
// files are then removed).
bool ClipEncoder::State::JoinStretches()
{
    PictureSizes sizes;
    bool written = false;
    {
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::fopen(job.videoOutput.c_str(), "r+b"), std::fclose);
        if (out) {
            std::vector<std::uint8_t> buffer(1 << 20);
            for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), out.get())) > 0;)
                sizes.Feed(buffer.data(), n);
            written = !std::ferror(out.get()) && std::fseek(out.get(), 0, SEEK_END) == 0;
            for (const std::string& part : parts) written = written && Append(out.get(), part, sizes);
            written = std::fclose(out.release()) == 0 && written;
        }
    }
    RemoveParts();
    if (!written) {
        Fail("cannot join the stretches of " + job.videoOutput);
        return false;
    }
    const VbvVerdict verdict = SimulateVbv(sizes.Finish(), BufferModelOf(job));
    if (verdict.underflow || verdict.overflow) {
        std::error_code ec;
        std::filesystem::remove(job.videoOutput, ec);
        std::filesystem::remove(job.audioOutput, ec);
        return false;
    }
    return true;
}

void ClipEncoder::DiscardOutputs() { state_->RemoveOutputs(); }

std::string ClipEncoder::Error() const
{
    std::lock_guard lock(state_->errorMutex);
    return state_->error;
}

} // namespace kvrencoder
