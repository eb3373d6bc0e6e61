#!/usr/bin/env python3
"""Checks that every dependency the build knows of points down the declared order of the folders.

    layering.py BUILD_DIR     reports every wrong include, source, include folder and link; exits 1 if any

The arrows are taken from what the build itself knows, so no spelling in a source
or CMake file hides one (an include through a macro or a path that climbs out of
its folder, a library named through a variable or a generator expression):
- the compiler's dependency files (`ninja -t deps`): every header each object
  really included, directly or not;
- CMake's file API (codemodel v2, which the top CMakeLists.txt and ./dev ask for):
  every target's sources, include folders, the targets it depends on and the
  libraries it links, each with the CMake line that put it there.
The order is the one the top CMakeLists.txt builds in (KELDARA_FOLDERS, from the
bottom up: the platform layers, testkit, the outside libraries, the program's
folders, tools); tests/ and bench/ stand above all of it. Each folder may use
only the folders before it. Besides the order: the disc-recording library does
not use the UI toolkit (the component framework and the skinned controls); Qt
is included and linked only in the framework's Qt backend; FFmpeg only in the
graph layer's backend, outside/ and testkit/; a backend's own headers and
library only inside the backend, not even by the rest of its layer (the
executable picks the Qt backend); testkit only by testkit, the tests and the
benchmarks. tools/, tests/ and bench/ may use every backend.
"""
import glob
import json
import os
import posixpath
import re
import shlex
import subprocess
import sys

ABOVE_ALL = ("tests", "bench")
QT_BACKEND = "platform/vcl/qt"
FFMPEG_BACKEND = "platform/dshow/ffmpeg"
FFMPEG_ALLOWED = (FFMPEG_BACKEND, "outside", "testkit")
TEST_SUPPORT = "testkit"
# A backend's headers and library are its layer's own; the Qt backend is also
# chosen by the executable, in the topmost folder of the program.
BACKENDS = {QT_BACKEND: {"vcl_qt"}, FFMPEG_BACKEND: {"dshow_ffmpeg"}}
EXECUTABLE_PICKS = {QT_BACKEND}
# Arrows the order alone would allow: the disc-recording library drives drives
# for any caller and shows nothing itself.
FORBIDDEN = {"discrec": {"platform/vcl": "the disc-recording library does not use the UI toolkit",
                         "skin": "the disc-recording library does not use the UI toolkit"}}

QT_PATH = re.compile(r'/(qt[56]|Qt[A-Z]\w*)/|/libQt[56]\w*\.')
FFMPEG_PATH = re.compile(r'/(libav\w+|libsw\w+|libpostproc)/[^/]+$|/lib(av\w+|sw\w+|postproc)\.(so|a)\b')
FOLDERS_SET = re.compile(r'set\(\s*KELDARA_FOLDERS\b([^)]*)\)')


def inside(path, folder):
    return path == folder or path.startswith(folder + "/")


def declared_order(source_dir):
    """The folders of KELDARA_FOLDERS in the top CMakeLists.txt, from the bottom up."""
    with open(os.path.join(source_dir, "CMakeLists.txt"), encoding="utf-8") as f:
        text = "\n".join(line.split("#", 1)[0] for line in f)
    m = FOLDERS_SET.search(text)
    if not m:
        raise SystemExit("layering: the top CMakeLists.txt declares no KELDARA_FOLDERS")
    return m.group(1).split()


# --- What the build knows ---------------------------------------------------------------------

class Build:
    """The targets of a configured and built tree, as CMake and ninja know them."""

    def __init__(self, build_dir):
        self.build = os.path.abspath(build_dir)
        replies = os.path.join(self.build, ".cmake", "api", "v1", "reply")
        indexes = sorted(glob.glob(os.path.join(replies, "index-*.json")))
        if not indexes:
            raise SystemExit(f"layering: {self.build} holds no file API reply; configure it again "
                             "(cmake -S SOURCE -B BUILD) so CMake answers the query its first run wrote")
        index = self.read(replies, indexes[-1])
        codemodel = next(r for r in index["reply"].values()
                         if isinstance(r, dict) and r.get("kind") == "codemodel")
        model = self.read(replies, codemodel["jsonFile"])
        self.source = model["paths"]["source"]
        configuration = model["configurations"][0]
        self.targets = {}
        for entry in configuration["targets"]:
            target = self.read(replies, entry["jsonFile"])
            self.targets[target["id"]] = target
        self.by_name = {t["name"]: t for t in self.targets.values()}

    @staticmethod
    def read(folder, name):
        with open(os.path.join(folder, name), encoding="utf-8") as f:
            return json.load(f)

    def relative(self, path):
        """A path of the tree relative to the source folder (a generated file by its place in the
        build folder, which mirrors the source folder); None for a file outside both."""
        path = posixpath.normpath(posixpath.join(self.build, path))
        for root in (self.build, self.source):
            if path == root or path.startswith(root + "/"):
                return posixpath.relpath(path, root)
        return None

    def where(self, target, backtrace):
        """The file and line of the project's CMake code behind a backtrace: the command, or the
        call of the project's function (keldara_library ...) that ran it."""
        graph = target["backtraceGraph"]
        nodes = graph["nodes"]
        if backtrace is None:
            return target["paths"]["source"] + "/CMakeLists.txt"

        def tree_file(node):
            file = graph["files"][node["file"]]
            rel = self.relative(file) if posixpath.isabs(file) else file
            return rel if rel and not rel.startswith("../") else None

        node = nodes[backtrace]
        # Out of a package's own CMake files (Qt's), to the line of ours that found it.
        while tree_file(node) is None and "parent" in node:
            node = nodes[node["parent"]]
        while "parent" in node and "command" in nodes[node["parent"]] and \
                graph["commands"][nodes[node["parent"]]["command"]] not in ("include", "add_subdirectory"):
            node = nodes[node["parent"]]
        return f"{tree_file(node)}:{node.get('line', 0)}"

    def command(self, target, backtrace):
        """The CMake command a backtrace ends in."""
        if backtrace is None:
            return None
        node = target["backtraceGraph"]["nodes"][backtrace]
        return target["backtraceGraph"]["commands"][node["command"]] if "command" in node else None

    def included(self, objects):
        """{object path: [header paths]}: ninja's record of the compiler's dependency files, and
        for an object it has not recorded the compiler's dependency file itself, if there is one."""
        text = subprocess.run(["ninja", "-C", self.build, "-t", "deps"], check=True, capture_output=True,
                              text=True).stdout
        deps, current = {}, None
        for line in text.splitlines():
            if line.startswith((" ", "\t")):
                if current is not None and line.strip():
                    deps[current].append(line.strip())
            elif ":" in line:
                current = posixpath.normpath(line.split(":", 1)[0])
                deps[current] = []
        for obj, (_, depfile) in objects.items():
            path = os.path.join(self.build, depfile)
            if obj not in deps and os.path.exists(path):
                with open(path, encoding="utf-8") as f:
                    rule = f.read().replace("\\\n", " ")
                deps[obj] = rule.split(":", 1)[1].split() if ":" in rule else []
        return deps


# --- The order --------------------------------------------------------------------------------

class Layers:
    """Where each path lies in the declared order, and what may use what."""

    def __init__(self, order):
        self.order = order
        self.rank = {folder: i for i, folder in enumerate(order)}
        for folder in ABOVE_ALL:
            self.rank[folder] = len(order)
        # The executable's folder: the last of the program, just below tools.
        program = [f for f in order if not f.startswith(("platform/", "outside/")) and f not in
                   (TEST_SUPPORT, "tools")]
        self.executable = program[-1] if program else None

    def folder_of(self, path):
        """The declared folder (or tests/, bench/) a path lies in; None outside them."""
        best = None
        for folder in self.rank:
            if inside(path, folder) and (best is None or len(folder) > len(best)):
                best = folder
        return best

    def backend_of(self, path):
        return next((b for b in BACKENDS if inside(path, b)), None)

    def may_use(self, user_path, used_path):
        """None if the file or folder at user_path may use what lies at used_path, else why not."""
        user, used = self.folder_of(user_path), self.folder_of(used_path)
        if user is None or used is None or user in ABOVE_ALL:
            return None
        backend = self.backend_of(used_path)
        if backend and self.backend_of(user_path) != backend and user != "tools" \
                and not (backend in EXECUTABLE_PICKS and user == self.executable):
            return f"that is the {backend} backend's own; use {used}'s public headers"
        if used == TEST_SUPPORT and user != TEST_SUPPORT:
            return "testkit is for the tests and benchmarks only"
        if self.rank[used] > self.rank[user]:
            return f"{used} comes after {user} in KELDARA_FOLDERS"
        forbidden = FORBIDDEN.get(user, {})
        return next((why for folder, why in forbidden.items() if inside(used, folder)), None)

    def outside_library(self, user_path, path):
        """Why the file or folder at user_path may not use the outside library at path (Qt or FFmpeg)."""
        user = self.folder_of(user_path)
        if user is None or user in ABOVE_ALL or user == "tools":
            return None
        if QT_PATH.search(path) and not inside(user_path, QT_BACKEND):
            return "Qt is used outside the framework's Qt backend"
        if FFMPEG_PATH.search(path) and not any(inside(user_path, f) for f in FFMPEG_ALLOWED):
            return "FFmpeg is used outside the graph backend, outside/ and testkit/"
        return None


# --- The checks -------------------------------------------------------------------------------

LIBRARY_TYPES = {"STATIC_LIBRARY", "SHARED_LIBRARY", "MODULE_LIBRARY", "OBJECT_LIBRARY", "INTERFACE_LIBRARY"}
OBJECT_TARGET = re.compile(r'(?:^|/)CMakeFiles/([^/]+)\.dir/')


def compiled(build_dir):
    """{object file, relative to the build folder: (its source, its dependency file)}."""
    objects = {}
    with open(os.path.join(build_dir, "compile_commands.json"), encoding="utf-8") as f:
        for entry in json.load(f):
            words = shlex.split(entry["command"]) if "command" in entry else entry["arguments"]
            if "-o" in words[:-1]:
                obj = words[words.index("-o") + 1]
                # The build names the dependency file after the object (ninja's $out.d).
                depfile = words[words.index("-MF") + 1] if "-MF" in words[:-1] else obj + ".d"
                objects[posixpath.normpath(obj)] = (entry["file"], depfile)
    return objects


def check_includes(build, layers, problems):
    """Every header each object included, against the folder of its target and of its source."""
    objects = compiled(build.build)
    for obj, headers in sorted(build.included(objects).items()):
        if obj not in objects:
            continue   # an object the build no longer makes
        m = OBJECT_TARGET.search(obj)
        target = build.by_name.get(m.group(1)) if m else None
        if target is None:
            continue
        source = build.relative(objects[obj][0])
        users = [target["paths"]["source"]] + ([source] if source else [])
        where = source or obj
        reported = set()
        for header in headers:
            rel = build.relative(header)
            for user in users:
                if rel is None:
                    why = layers.outside_library(user, posixpath.normpath(header))
                    what = header
                elif rel.startswith("../") or layers.folder_of(rel) is None:
                    why = None
                    what = rel
                else:
                    why = layers.may_use(user, rel)
                    what = rel
                if why and why not in reported:
                    reported.add(why)
                    problems.append(f"{where}: {target['name']} includes {what}: {why}")
                    break


def closure(build):
    """{target id: every target id it depends on, directly or not}."""
    done = {}

    def reach(tid, seen):
        if tid in done:
            return done[tid]
        found = set()
        for dep in build.targets[tid].get("dependencies", []):
            if dep["id"] in build.targets and dep["id"] not in seen:
                found.add(dep["id"])
                found |= reach(dep["id"], seen | {dep["id"]})
        done[tid] = found
        return found

    for tid in build.targets:
        reach(tid, {tid})
    return done


def library_place(layers, target):
    """Where a library counts as lying: of a backend's libraries only its own are private, the
    others are its layer's."""
    place = target["paths"]["source"]
    backend = layers.backend_of(place)
    return layers.folder_of(place) if backend and target["name"] not in BACKENDS[backend] else place


def check_targets(build, layers, problems):
    reached = closure(build)
    for tid, target in sorted(build.targets.items()):
        here = target["paths"]["source"]
        name = target["name"]
        if layers.folder_of(here) is None:
            continue
        # The libraries it links. CMake credits a library that another one brings along to the
        # line that named that other one: such an arrow is the other library's, and reported
        # there. Programs and tools it only needs built first (a build-time tool, a plug-in it
        # loads) are no arrow.
        deps = [(d, build.where(target, d.get("backtrace"))) for d in target.get("dependencies", [])
                if d["id"] in build.targets and build.targets[d["id"]]["type"] in LIBRARY_TYPES
                and build.command(target, d.get("backtrace")) != "add_dependencies"]
        for dep, where in deps:
            used = build.targets[dep["id"]]
            if any(dep["id"] in reached[o["id"]] for o, w in deps if w == where and o["id"] != dep["id"]):
                continue
            why = layers.may_use(here, library_place(layers, used))
            if why:
                problems.append(f"{where}: {name} links {used['name']}: {why}")
        # Its sources, wherever they are named from.
        for source in target.get("sources", []):
            rel = build.relative(source["path"])
            why = layers.may_use(here, rel) if rel else None
            if why:
                problems.append(f"{build.where(target, source.get('backtrace'))}: {name} compiles {rel}: {why}")
        # Its include folders, however they were given; those the libraries it may use pass on
        # are theirs.
        # A folder above the declared ones (the source folder, platform/) exposes all of them.
        inherited = {i["path"] for o in reached[tid] if not layers.may_use(here, library_place(layers, build.targets[o]))
                     for g in build.targets[o].get("compileGroups", []) for i in g.get("includes", [])}
        for group in target.get("compileGroups", []):
            for include in group.get("includes", []):
                if include["path"] in inherited:
                    continue
                where = build.where(target, include.get("backtrace"))
                rel = build.relative(include["path"])
                if rel is None:
                    why = layers.outside_library(here, include["path"] + "/")
                    if why:
                        problems.append(f"{where}: {name} reads headers from {include['path']}: {why}")
                    continue
                if rel.startswith("../"):
                    problems.append(f"{where}: {name} reads headers from {include['path']}, outside the tree")
                    continue
                exposed = [rel] if layers.folder_of(rel) else \
                    [f for f in layers.rank if rel == "." or inside(f, rel)]
                why = next((w for w in (layers.may_use(here, used) for used in exposed) if w), None)
                if why:
                    problems.append(f"{where}: {name} reads headers from {rel}: {why}")
        # The outside libraries it links, judged by the folder whose CMake line brought each:
        # a program links Qt through the backend that uses it.
        for fragment in target.get("link", {}).get("commandFragments", []):
            if fragment.get("role") != "libraries":
                continue
            where = build.where(target, fragment.get("backtrace"))
            brought_by = where.rsplit(":", 1)[0].rsplit("/", 1)[0] if "/" in where else ""
            if layers.outside_library(brought_by, fragment["fragment"]) is None and layers.folder_of(brought_by):
                continue
            why = layers.outside_library(here, fragment["fragment"])
            if why:
                problems.append(f"{where}: {name} links {fragment['fragment']}: {why}")


def check_build(build_dir):
    build = Build(build_dir)
    layers = Layers(declared_order(build.source))
    problems = []
    check_includes(build, layers, problems)
    check_targets(build, layers, problems)
    return list(dict.fromkeys(problems))


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    problems = check_build(argv[1])
    for p in problems:
        print(p)
    print(f"layering: {len(problems)} problem(s)")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
