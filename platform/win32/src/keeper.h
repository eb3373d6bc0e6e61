#pragma once
// What the program and its keeper (keldara-keeper, see keeper/keeper.cpp)
// agree on. The keeper is started as
//     keldara-keeper PARENT-PID TOOL-PATH TOOL-ARGV0 [TOOL-ARGS...]
// with the tool's standard streams, folder, environment and a process group
// of its own already in place, and the write end of the report pipe as
// descriptor kKeeperReportFd. Plain C types only: the keeper links no C++ library.

#define KELDARA_KEEPER_NAME "keldara-keeper"

constexpr int kKeeperReportFd = 3;
constexpr int kKeeperCannotRun = 126;   // kExitCannotRun of win32/process.h

// What a new child tells the program through the report pipe before it execs.
struct Report {
    enum Kind : int { kToolPid = 1, kExecFailed = 2 };
    int kind = 0;
    int value = 0;   // the tool's pid, or the errno of the failed start
};
