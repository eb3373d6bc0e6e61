#pragma once
// SubRip subtitle files (".srt") as other programs write them, whatever their
// encoding and line ends: the cues with their times, and the cues of the part
// of a clip that was kept, in that part's own time.
#include "rtl/textfile.h"

#include <string>
#include <string_view>
#include <vector>

struct SubRipCue {
    double start = 0;                // seconds
    double end = 0;
    std::vector<std::string> text;   // the lines shown: the file's bytes, a UTF-16 file's as UTF-8
};

struct SubRipFile {
    bool read = false;               // false: the file cannot be read
    bool text = false;               // false: it holds characters no text file holds (no subtitle file)
    TextEncoding encoding = TextEncoding::Bytes;
    std::vector<SubRipCue> cues;     // in file order
};

// Reads the whole file. A cue is a timing line and the lines after it up to a
// blank line; the numbers between cues are not kept.
SubRipFile ReadSubRipFile(const std::string& path);

// "00:01:02,500 --> 00:01:04,000" (a point for the comma, fewer digits and
// text after the end time are taken too): the two times in seconds.
bool ParseSubRipTiming(std::string_view line, double& start, double& end);

// The cues of the part of a clip from `from` to `to` seconds (`to` <= `from`:
// to the clip's end), in that part's time: a cue that ends by `from` or starts
// at or after `to` is left out, one that runs over an edge is cut there. Cues
// without text or without length show nothing and are left out too.
std::vector<SubRipCue> CuesWithin(const std::vector<SubRipCue>& cues, double from, double to);

// A cue line as the disc shows it: without the style tags that editors write
// (<i>, <b>, <u>, <s>, <font ...> and their ends, {\an8} and the other {\...}
// override codes), which the disc's picture does not draw.
std::string WithoutStyleTags(std::string_view line);

// The cues as the disc shows them, in time order: style tags removed (a line
// left empty goes, a cue left without lines too), and cues that overlap split
// at each start and end into cues that hold the lines of every cue running
// then, the one that started first on top (20 lines at most, more than a
// picture holds). A disc's subtitle shows one picture
// at a time, so cues must not overlap.
std::vector<SubRipCue> CuesAsShown(const std::vector<SubRipCue>& cues);

// The character set an 8-bit subtitle file of a region is read in: a region of
// ISO-8859-1 reads Windows-1252, which Western editors write and which holds
// the same letters and also the quotes, dashes, ellipsis and euro sign at 0x80
// to 0x9F; other regions their own set.
std::string SubRipCharacterSet(const std::string& regionCharacterSet);

// A subtitle file's bytes in UTF-8: a Unicode file's checked, an 8-bit file's
// decoded in the region's set as SubRipCharacterSet tells it.
std::string SubRipTextAsUtf8(std::string_view bytes, TextEncoding encoding, const std::string& regionCharacterSet);

// The cues as a SubRip file: numbered from 1, times as HH:MM:SS,mmm, each line
// ended by a line feed and each cue by an empty line.
std::string SubRipText(const std::vector<SubRipCue>& cues);
