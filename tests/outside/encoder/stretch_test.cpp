// A clip encoded in stretches at once against the same clip encoded in one
// piece, read back with ffprobe, ffmpeg, mplex, dvdauthor and lsdvd: the same
// pictures in the same groups, the same chapter cells, sound and picture as
// far apart, the same quality, as many bytes, and a stream that keeps a DVD
// player's buffer from running dry; a trimmed clip in stretches showing each
// second's own picture. The buffer model on a stream made to run it dry, and a
// stop in the middle that leaves no thread and no file behind.
#include "clipencoder.h"
#include "vbvmodel.h"

#include "testkit/clips.h"
#include "testkit/tempfolder.h"
#include "win32/process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>
#include <vector>

using namespace kvrencoder;

namespace {

constexpr double kDvdMuxRate = 9800000;
constexpr double kDvdBufferBits = 224 * 1024 * 8;

std::string Output(const std::vector<std::string>& argv, bool pal = false)
{
    ProcessSpec spec;
    spec.argv = argv;
    if (pal) spec.extraEnv = {{"VIDEO_FORMAT", "PAL"}};
    spec.captureOutput = true;
    const ProcessResult r = RunProcess(spec, 300000);
    EXPECT_TRUE(r.Succeeded()) << argv[0] << ": " << r.errors;
    return r.output + r.errors;
}

std::vector<std::uint8_t> Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The picture numbers at which groups of pictures start.
std::vector<int> GroupStarts(const std::vector<std::uint8_t>& es)
{
    std::vector<int> starts;
    int pictures = 0;
    for (std::size_t i = 0; i + 3 < es.size(); ++i) {
        if (es[i] || es[i + 1] || es[i + 2] != 1) continue;
        if (es[i + 3] == 0xB8) starts.push_back(pictures);
        if (es[i + 3] == 0x00) ++pictures;
    }
    return starts;
}

std::vector<std::uint64_t> Sizes(const std::vector<std::uint8_t>& es)
{
    PictureSizes sizes;
    sizes.Feed(es.data(), es.size());
    return sizes.Finish();
}

VbvModel DvdPlayer()
{
    VbvModel model;
    model.bitRate = kDvdMuxRate;
    model.bufferBits = kDvdBufferBits;
    model.initialBits = kDvdBufferBits * 3 / 4;
    return model;
}

// The average PSNR of the picture between the bars against the source scaled to it.
double Psnr(const std::string& video, const std::string& source)
{
    const std::string log = Output({"ffmpeg", "-nostdin", "-i", video, "-i", source, "-lavfi",
                                    "[0]crop=720:568:0:4[a];[1]scale=720:568:flags=bicubic[b];[a][b]psnr", "-f",
                                    "null", "-"});
    const std::size_t at = log.find("average:");
    EXPECT_NE(at, std::string::npos) << log;
    return at == std::string::npos ? 0 : std::atof(log.c_str() + at + 8);
}

struct Disc {
    std::vector<double> videoTimes, audioTimes;   // presentation times of the pictures and sound packets
    std::string cells;                           // lsdvd's cells: numbers and lengths
};

// Multiplexed with mplex and authored with chapters every 30 s by dvdauthor.
Disc Author(const std::string& video, const std::string& audio, const std::string& folder)
{
    const std::string vob = folder + ".vob";
    Output({"mplex", "-f", "8", "-o", vob, video, audio});
    Output({"dvdauthor", "-o", folder, "-t", "-c", "0,0:30,1:00,1:30,2:00,2:30", vob}, true);
    Output({"dvdauthor", "-o", folder, "-T"}, true);
    Disc disc;
    std::istringstream cells(Output({"lsdvd", "-x", folder}));
    for (std::string line; std::getline(cells, line);) {
        const std::size_t cell = line.find("Cell:"), length = line.find("Length:");
        if (cell < length && length != std::string::npos)   // cell lines, not the chapters' "Start Cell"
            disc.cells += line.substr(cell, line.find(' ', length + 8) - cell) + "\n";
    }
    for (auto [select, times] : {std::pair{"v", &disc.videoTimes}, std::pair{"a", &disc.audioTimes}}) {
        std::istringstream lines(Output({"ffprobe", "-v", "error", "-select_streams", select, "-show_entries",
                                         "frame=best_effort_timestamp_time", "-of", "csv=p=0", vob}));
        for (std::string line; std::getline(lines, line);)
            if (!line.empty()) times->push_back(std::atof(line.c_str()));
    }
    return disc;
}

// A clip in stretches takes the bytes it takes in one piece, within 2 %.
void ExpectTheSizeOfOnePiece(std::uintmax_t stretched, std::uintmax_t serial)
{
    EXPECT_NEAR(static_cast<double>(stretched), static_cast<double>(serial), serial * 0.02)
        << "in stretches " << stretched << " bytes, in one piece " << serial;
}

ClipJob Job(const std::string& source, const std::string& base, int stretches)
{
    ClipJob job;
    job.source = source;
    job.videoOutput = base + ".mpg";
    job.audioOutput = base + ".ac3";
    job.marginTop = job.marginBottom = 4;
    job.stretches = stretches;
    return job;
}

TEST(VbvModel, AStreamMadeToRunTheBufferDryIsCaughtAtItsPicture)
{
    // Sequence and group headers, then pictures of 60000 bytes: 12 Mb/s into a
    // buffer filled at 9.8. Each picture takes 88000 bits more than comes in:
    // from three quarters full, the twelfth finds too little.
    std::vector<std::uint8_t> es = {0, 0, 1, 0xB3, 1, 2, 3, 4, 0, 0, 1, 0xB8, 5, 6};
    for (int n = 0; n < 20; ++n) {
        const std::size_t at = es.size();
        es.resize(at + 60000 - (n == 0 ? 14 : 0), 0x55);
        es[at] = 0, es[at + 1] = 0, es[at + 2] = 1, es[at + 3] = 0x00;   // picture
        es[at + 8] = 0, es[at + 9] = 0, es[at + 10] = 1, es[at + 11] = 0x01;   // a slice
    }
    const std::vector<std::uint64_t> sizes = Sizes(es);
    ASSERT_EQ(sizes.size(), 20u);
    EXPECT_EQ(sizes[0], 60000u);   // with the headers before it
    EXPECT_EQ(sizes[19], 60000u);
    const VbvVerdict dry = SimulateVbv(sizes, DvdPlayer());
    EXPECT_TRUE(dry.underflow);
    EXPECT_EQ(dry.picture, 11);
    EXPECT_LT(dry.lowest, 0);

    const VbvVerdict fine = SimulateVbv(std::vector<std::uint64_t>(1000, 45000), DvdPlayer());
    EXPECT_FALSE(fine.underflow || fine.overflow);
    // At a constant rate, pictures smaller than what comes in fill the buffer over.
    VbvModel constant = DvdPlayer();
    constant.constantRate = true;
    EXPECT_TRUE(SimulateVbv(std::vector<std::uint64_t>(1000, 45000), constant).overflow);
}

TEST(ClipEncoder, AClipInStretchesIsTheClipInOnePiece)
{
    testkit::TempFolder folder;
    // Three minutes of the ffmpeg program's moving test pattern with a tone.
    const std::string source = folder.File("three.avi");
    Output({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=duration=180:size=352x288:rate=25",
            "-f", "lavfi", "-i", "sine=frequency=440:duration=180", "-c:v", "mpeg4", "-q:v", "3", "-g", "12", "-c:a",
            "mp2", source});

    struct Encoded {
        ClipJob job;
        std::vector<std::uint8_t> es;
    };
    std::vector<Encoded> runs;
    for (int stretches : {1, 4}) {
        ClipJob job = Job(source, folder.File("out" + std::to_string(stretches)), stretches);
        ClipEncoder encoder(job);
        ClipProgress progress;
        std::atomic<bool> cancel{false};
        ASSERT_EQ(encoder.Run(0, 0, progress, cancel), ClipResult::Encoded) << encoder.Error();
        EXPECT_EQ(progress.frame.load(), 4500);
        runs.push_back({job, Bytes(job.videoOutput)});
    }
    // No stretch's file is left beside the clip's.
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        EXPECT_EQ(entry.path().string().find(".part"), std::string::npos) << entry.path();
    const std::vector<std::uint8_t>& serial = runs[0].es;
    const std::vector<std::uint8_t>& stretched = runs[1].es;

    EXPECT_EQ(Sizes(serial).size(), 4500u);
    EXPECT_EQ(Sizes(stretched).size(), 4500u);
    std::vector<int> grid;
    for (int n = 0; n < 4500; n += 15) grid.push_back(n);
    EXPECT_EQ(GroupStarts(serial), grid);
    EXPECT_EQ(GroupStarts(stretched), grid);
    // One sequence end, at the end.
    EXPECT_EQ(std::string(stretched.end() - 4, stretched.end()), std::string("\0\0\1\xB7", 4));
    const std::string all(stretched.begin(), stretched.end());
    EXPECT_EQ(all.find(std::string("\0\0\1\xB7", 4)), all.size() - 4);

    const VbvVerdict buffer = SimulateVbv(Sizes(stretched), DvdPlayer());
    EXPECT_FALSE(buffer.underflow) << "picture " << buffer.picture;
    EXPECT_FALSE(buffer.overflow) << "picture " << buffer.picture;
    ExpectTheSizeOfOnePiece(stretched.size(), serial.size());

    const Disc one = Author(runs[0].job.videoOutput, runs[0].job.audioOutput, folder.File("serial"));
    const Disc many = Author(runs[1].job.videoOutput, runs[1].job.audioOutput, folder.File("stretched"));
    EXPECT_EQ(std::count(one.cells.begin(), one.cells.end(), '\n'), 6) << one.cells;
    EXPECT_EQ(many.cells, one.cells);
    ASSERT_EQ(many.videoTimes.size(), 4500u);
    ASSERT_EQ(one.videoTimes.size(), 4500u);
    ASSERT_FALSE(one.audioTimes.empty());
    ASSERT_FALSE(many.audioTimes.empty());
    // Sound and picture at every second as far apart as in one piece, within a picture.
    for (int s = 0; s < 180; ++s) {
        const double apart = many.videoTimes[25 * s] - many.audioTimes.front();
        const double serialApart = one.videoTimes[25 * s] - one.audioTimes.front();
        EXPECT_NEAR(apart, serialApart, 1.0 / 25) << "second " << s;
        EXPECT_NEAR(many.videoTimes[25 * s] - many.videoTimes.front(), s, 1e-6) << "second " << s;
    }
    EXPECT_NEAR(many.audioTimes.back() - many.audioTimes.front(), one.audioTimes.back() - one.audioTimes.front(),
                1e-6);

    const double psnrOne = Psnr(runs[0].job.videoOutput, source);
    const double psnrMany = Psnr(runs[1].job.videoOutput, source);
    EXPECT_GT(psnrOne, 30);
    EXPECT_NEAR(psnrMany, psnrOne, 0.05);
}

// The bench clips, film grain that takes the encoder's whole rate and a calm
// picture, take as many bytes in two stretches as in one piece (a disc the size
// gauge says fits must fit), and the joined stream keeps a player's buffer.
TEST(ClipEncoder, ClipsInStretchesTakeTheBytesOfOnePiece)
{
    testkit::TempFolder folder;
    for (const std::string& source :
         {testkit::MakeGrainBenchClip(folder.Path(), 30), testkit::MakeBenchClip(folder.Path(), 30)}) {
        std::vector<std::uintmax_t> bytes;
        for (int stretches : {1, 2}) {
            ClipJob job = Job(source, folder.File("sized" + std::to_string(stretches)), stretches);
            ClipEncoder encoder(job);
            ClipProgress progress;
            std::atomic<bool> cancel{false};
            ASSERT_EQ(encoder.Run(0, 0, progress, cancel), ClipResult::Encoded) << encoder.Error();
            bytes.push_back(std::filesystem::file_size(job.videoOutput));
            const VbvVerdict buffer = SimulateVbv(Sizes(Bytes(job.videoOutput)), DvdPlayer());
            EXPECT_FALSE(buffer.underflow || buffer.overflow) << source << " picture " << buffer.picture;
        }
        SCOPED_TRACE(source);
        ExpectTheSizeOfOnePiece(bytes[1], bytes[0]);
    }
}

// A minute of the test kit's clip, in the test's folder.
std::string MinuteClip(const testkit::TempFolder& folder)
{
    testkit::ClipSpec spec;
    spec.seconds = 60;
    const std::string source = folder.File("minute.avi");
    testkit::WriteClip(source, spec);
    return source;
}

TEST(ClipEncoder, ATrimmedClipInStretchesShowsEachSecondsPicture)
{
    testkit::TempFolder folder;
    const std::string source = MinuteClip(folder);
    ClipJob job = Job(source, folder.File("trim"), 3);
    ClipEncoder encoder(job);
    ClipProgress progress;
    std::atomic<bool> cancel{false};
    ASSERT_EQ(encoder.Run(10, 50, progress, cancel), ClipResult::Encoded) << encoder.Error();
    EXPECT_EQ(Sizes(Bytes(job.videoOutput)).size(), 1000u);
    // The first picture of every second, small: it shows the source's picture of that second.
    constexpr int kWidth = 192, kHeight = 144;
    const std::string raw = folder.File("seconds.rgb");
    Output({"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", job.videoOutput, "-vf",
            "select=not(mod(n\\,25)),scale=192:144", "-vsync", "0", "-f", "rawvideo", "-pix_fmt", "rgb24", raw});
    const std::vector<std::uint8_t> pictures = Bytes(raw);
    const std::size_t size = kWidth * kHeight * 3;
    ASSERT_EQ(pictures.size(), 40 * size);
    for (int s = 0; s < 40; ++s)
        EXPECT_EQ(testkit::ReadFrameCounter({pictures.data() + s * size, kWidth, kHeight, kWidth * 3, false, false}),
                  250 + 25 * s)
            << "second " << s;
}

int Threads()
{
    int count = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++count;
    return count;
}

TEST(ClipEncoder, AStopDuringAStretchedEncodeLeavesNoThreadAndNoFile)
{
    testkit::TempFolder folder;
    const std::string source = MinuteClip(folder);
    const int before = Threads();
    {
        ClipEncoder encoder(Job(source, folder.File("out"), 4));
        ClipProgress progress;
        std::atomic<bool> cancel{false};
        ClipResult result = ClipResult::Encoded;
        std::thread run([&] { result = encoder.Run(0, 0, progress, cancel); });
        for (int i = 0; i < 3000 && progress.frame.load() < 200; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_GE(progress.frame.load(), 200);
        EXPECT_GT(Threads(), before + 4);   // the stretches run on threads of their own
        cancel.store(true);
        run.join();
        EXPECT_EQ(result, ClipResult::Cancelled);
    }
    EXPECT_EQ(Threads(), before);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"minute.avi"});
}

} // namespace
