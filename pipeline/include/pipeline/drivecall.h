#pragma once
// The burning windows' quick drive commands (a readiness or disc check, a
// tray move, the unlock and eject at a run's end) go through DriveCall: the
// command runs on a worker thread while the GUI thread keeps handling its
// messages, so that a drive silent up to its time-out never freezes a window.
// The steps around a call stay in their order: DriveCall returns the
// command's answer once the drive gave it.
//
// A handler run meanwhile may make a call of its own: the calls reach the
// drives one at a time, in the order made. While one is out a window starts
// no run (DriveCallOut) and holds its close until the drive has answered
// (HoldUntilDriveAnswers).
#include "win32/messages.h"

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

// Runs `command` as described above; off the GUI thread (or without an
// application) it simply runs it.
void RunDriveCall(const std::function<void()>& command);

template <class Command>
auto DriveCall(Command&& command) -> std::invoke_result_t<Command&>
{
    using Answer = std::invoke_result_t<Command&>;
    if constexpr (std::is_void_v<Answer>) {
        RunDriveCall(command);
    } else {
        std::optional<Answer> answer;
        RunDriveCall([&] { answer.emplace(command()); });
        return std::move(*answer);
    }
}

// A drive call made on the GUI thread has yet to return.
bool DriveCallOut();
// While a drive call is out: `message` is posted to `window` once none is
// (once, however often held), and the answer is true. False when none is out.
bool HoldUntilDriveAnswers(HWND window, UINT message);
