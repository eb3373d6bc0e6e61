#!/usr/bin/env python3
"""Plants faults into a copy of the source tree, builds what they touch, and checks
that the layering check reports each of them and nothing else.

    planted.py SOURCE_DIR WORK_DIR

The copy (hard links, but for the planted files) goes to WORK_DIR/tree and is
configured in WORK_DIR/tree/build. Every fault lands in its own source file or on
its own lines of a CMake file, so one configure and one compile of the planted
sources serve them all. A planted include is reported with its source file, a
planted CMake line with its file and line. WORK_DIR is removed afterwards.
"""
import json
import os
import shlex
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import layering  # noqa: E402

# (name, file, lines planted, "start" or "end" of the file, what the report must say
#  [, a text on the line the report may name instead of the planted ones])
CASES = [
    # Includes, however spelt: the compiler says which file it read.
    ("png includes pipeline", "png/src/pngcrc.cpp",
     ['#include "../../pipeline/include/pipeline/titlestill.h"'], "end", "pipeline comes after png"),
    ("rtl includes vcl", "platform/rtl/src/list.cpp",
     ['#include "../../vcl/include/vcl/clipbrd.h"'], "end", "platform/vcl comes after platform/rtl"),
    ("toolrun includes author", "outside/toolrun/src/library.cpp",
     ['#include "../../author/include/author/dvdauthorlib.h"'], "end", "outside/author comes after outside/toolrun"),
    ("an include through ../../../base/include", "outside/encoder/src/stillencode.cpp",
     ['#include "../../../base/include/base/mainlayout.h"'], "end", "base comes after outside/encoder"),
    ("a private header of a higher folder by a relative path", "png/src/pngdecode.cpp",
     ['#include "../../skin/src/kivresourcedata.h"'], "end", "skin comes after png"),
    ("a path credited to a lower folder that climbs out of it", "base/src/cliplist.cpp",
     ['#include "rtl/../../../../pipeline/include/pipeline/discvolumename.h"'], "end", "pipeline comes after base"),
    ("an include through a macro", "skin/src/kivbutton.cpp",
     ['#define KELDARA_PLANTED_HEADER "../../menu/include/menu/chaptergrabgraph.h"',
      '#include KELDARA_PLANTED_HEADER'], "end", "menu comes after skin"),
    ("a comment between #include and the name", "sinks/src/samplesink.cpp",
     ['#include /* the list */ "../../pipeline/include/pipeline/burnfilelist.h"'], "end", "pipeline comes after sinks"),
    ("an include continued with a backslash", "png/src/pngencode.cpp",
     ['#include \\', '    "../../pipeline/include/pipeline/authorxml.h"'], "end", "pipeline comes after png"),
    ("the Qt backend's header in skin", "skin/src/frmthememgr.cpp",
     ['#include "../../platform/vcl/qt/include/vcl/qtdialogs.h"'], "end", "that is the platform/vcl/qt backend's own"),
    ("Qt in the framework outside its Qt backend", "platform/vcl/src/mask.cpp",
     ['#include <qt6/QtCore/qtcore-config.h>'], "end", "Qt is used outside the framework's Qt backend"),
    ("FFmpeg in pipeline", "pipeline/src/titlestill.cpp",
     ['#include <libavutil/avconfig.h>'], "end", "FFmpeg is used outside"),
    ("the graph backend's header in the encoder", "outside/encoder/src/clipencoder.cpp",
     ['#include "../../../platform/dshow/ffmpeg/include/dshow_ffmpeg/mediafile.h"'], "end",
     "that is the platform/dshow/ffmpeg backend's own"),
    ("the disc-recording library includes the UI toolkit", "discrec/src/dkconst.cpp",
     ['#include "../../platform/vcl/include/vcl/clipbrd.h"'], "end", "does not use the UI toolkit"),
    # Links, sources and include folders, however written: CMake says what it made of them.
    # Each lands on a library that no other planted arrow reaches, so none brings another along.
    ("video links discrec", "sinks/CMakeLists.txt",
     ['target_link_libraries(video PRIVATE discrec)'], "end", "video links discrec: discrec comes after sinks"),
    ("a library named through a variable", "sinks/CMakeLists.txt",
     ['set(KELDARA_PLANTED base)', 'target_link_libraries(audio PRIVATE ${KELDARA_PLANTED})'], "end",
     "audio links base: base comes after sinks"),
    ("a library named through a generator expression", "outside/aspi/CMakeLists.txt",
     ['target_link_libraries(WNASPI32 PRIVATE $<$<BOOL:1>:menu>)'], "end",
     "WNASPI32 links menu: menu comes after outside/aspi"),
    # CMake credits these two to the line that made the target.
    ("link_libraries for the folder's targets", "outside/filters/CMakeLists.txt",
     ['link_libraries(shell)'], "start", "YUV2RGBFilter links shell: shell comes after outside/filters",
     "keldara_com_server(YUV2RGBFilter"),
    ("set_property of LINK_LIBRARIES", "outside/dvdwrite/CMakeLists.txt",
     ['set_property(TARGET dvdwrite_hwe APPEND PROPERTY LINK_LIBRARIES skin)'], "end",
     "dvdwrite_hwe links skin: skin comes after outside/dvdwrite", "keldara_library(dvdwrite_hwe"),
    ("the disc-recording library links the UI toolkit", "discrec/CMakeLists.txt",
     ['target_link_libraries(discrec PRIVATE vcl)'], "end", "discrec links vcl: the disc-recording library"),
    ("testkit_scsi linked into shell", "shell/CMakeLists.txt",
     ['target_link_libraries(shell PRIVATE testkit_scsi)'], "end", "shell links testkit_scsi: testkit is for the tests"),
    ("target_sources naming another layer's file", "platform/rtl/CMakeLists.txt",
     ['target_sources(rtl PRIVATE ${CMAKE_SOURCE_DIR}/shell/src/linklabel.cpp)'], "end",
     "rtl compiles shell/src/linklabel.cpp: shell comes after platform/rtl"),
    ("an include folder reaching up", "outside/mux/CMakeLists.txt",
     ['target_include_directories(Tormux PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/../../pipeline/include)'], "end",
     "Tormux reads headers from pipeline/include: pipeline comes after"),
    ("an include folder through a variable", "png/CMakeLists.txt",
     ['set(KELDARA_PLANTED_FOLDER ${CMAKE_CURRENT_SOURCE_DIR}/../shell/include)',
      'target_include_directories(png PRIVATE ${KELDARA_PLANTED_FOLDER})'], "end",
     "png reads headers from shell/include: shell comes after png"),
    ("Qt linked into skin", "skin/CMakeLists.txt",
     ['find_package(Qt6 REQUIRED COMPONENTS Widgets)', 'target_link_libraries(skin PRIVATE Qt6::Widgets)'], "end",
     "Qt is used outside the framework's Qt backend"),
]

SKIPPED = {".git", ".cache", "__pycache__"}


def copy_tree(source, dest):
    """The source tree as hard links (copies where links fail), without build folders."""
    def ignore(folder, names):
        top = os.path.abspath(folder) == os.path.abspath(source)
        return [n for n in names if n in SKIPPED or (top and n.startswith("build"))]

    def link(src, dst):
        try:
            os.link(src, dst)
        except OSError:
            shutil.copy2(src, dst)

    shutil.copytree(source, dest, ignore=ignore, copy_function=link, symlinks=True)


def plant(tree):
    """Writes every case into the tree; {case index: (file, first line, last line)}."""
    texts, places = {}, {}
    for i, (_, rel, lines, where, *_) in enumerate(CASES):
        if rel not in texts:
            with open(os.path.join(tree, rel), encoding="utf-8") as f:
                texts[rel] = f.read().splitlines()
        text = texts[rel]
        if where == "start":
            for other, (r, first, last) in places.items():
                if r == rel:
                    places[other] = (r, first + len(lines), last + len(lines))
            texts[rel] = lines + text
            places[i] = (rel, 1, len(lines))
        else:
            texts[rel] = text + lines
            places[i] = (rel, len(text) + 1, len(text) + len(lines))
    # A report may name the line the build credits the planted one to.
    for i, case in enumerate(CASES):
        if len(case) > 5:
            rel, first, last = places[i]
            credited = next(n for n, line in enumerate(texts[rel], 1) if case[5] in line)
            places[i] = (rel, first, last, credited)
    for rel, text in texts.items():
        path = os.path.join(tree, rel)
        os.unlink(path)   # a hard link: the source tree's file stays as it is
        with open(path, "w", encoding="utf-8") as f:
            f.write("\n".join(text) + "\n")
    return places


def run(command, cwd=None):
    result = subprocess.run(command, capture_output=True, text=True, cwd=cwd)
    if result.returncode != 0:
        sys.stdout.write(result.stdout[-4000:] + result.stderr[-4000:])
        raise SystemExit(f"planted: {' '.join(command[:3])} ... failed")


def build(tree):
    """Configures the copy and compiles the planted sources; the build folder."""
    build_dir = os.path.join(tree, "build")
    query = os.path.join(build_dir, ".cmake", "api", "v1", "query")
    os.makedirs(query)
    open(os.path.join(query, "codemodel-v2"), "w").close()
    run(["cmake", "-S", tree, "-B", build_dir, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
         "-DKELDARA_TESTS=OFF", "-DKELDARA_BENCH=OFF"])
    # The compiler's dependency file of each planted source, from its own command in the
    # build: preprocessed only, headers the build would generate taken as found.
    planted = {os.path.join(tree, case[1]) for case in CASES if not case[1].endswith(".txt")}
    with open(os.path.join(build_dir, "compile_commands.json"), encoding="utf-8") as f:
        for entry in json.load(f):
            if entry["file"] not in planted:
                continue
            words = shlex.split(entry["command"])
            obj = words[words.index("-o") + 1]
            words[words.index("-o") + 1] = os.devnull
            run(words + ["-M", "-MG", "-MT", obj, "-MF", obj + ".d"], cwd=entry["directory"])
    return build_dir


def owner(report, places):
    """The case a report is about, by its file and line; None for a report no case explains."""
    head = report.split(": ", 1)[0]
    rel, _, line = head.partition(":")
    for i, (r, first, last, *credited) in places.items():
        if r == rel and (not line or first <= int(line) <= last or int(line) in credited):
            return i
    return None


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    source, work = os.path.abspath(argv[1]), os.path.abspath(argv[2])
    shutil.rmtree(work, ignore_errors=True)
    try:
        tree = os.path.join(work, "tree")
        copy_tree(source, tree)
        places = plant(tree)
        reports = layering.check_build(build(tree))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    found = {i: [] for i in places}
    failed = 0
    for report in reports:
        i = owner(report, places)
        if i is None:
            failed += 1
            print(f"REPORTED, but nothing was planted there: {report}")
        else:
            found[i].append(report)
    for i, (name, rel, _, _, expected, *_) in enumerate(CASES):
        if any(expected in r for r in found[i]):
            print(f"reported: {name}: {found[i][0]}")
            continue
        failed += 1
        print(f"NOT REPORTED as it should be: {name} ({rel}: ... {expected})")
        for r in found[i]:
            print(f"    the check said: {r}")
    print(f"{sum(1 for i in found if found[i])} of {len(CASES)} planted faults reported; {failed} failure(s)")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
