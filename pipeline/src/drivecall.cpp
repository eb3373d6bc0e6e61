#include "pipeline/drivecall.h"

#include "vcl/application.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// A drive that answers at once is waited for: most calls end here, with no
// message handled in between. A slower one has the messages handled in slices.
constexpr std::chrono::milliseconds kQuickAnswer{40};
constexpr std::chrono::milliseconds kSlice{10};

std::mutex g_driveMutex;   // one command at a time, as a drive takes them
int g_callsOut = 0;        // GUI thread only
std::vector<std::pair<HWND, UINT>> g_held;   // GUI thread only

} // namespace

void RunDriveCall(const std::function<void()>& command)
{
    if (!Application || !Application->IsGuiThread()) {
        std::lock_guard<std::mutex> guard(g_driveMutex);
        command();
        return;
    }
    std::mutex doneMutex;
    std::condition_variable doneCv;
    bool done = false;
    std::exception_ptr failure;
    std::thread worker([&] {
        {
            std::lock_guard<std::mutex> guard(g_driveMutex);
            try {
                command();
            } catch (...) {
                failure = std::current_exception();
            }
        }
        std::lock_guard<std::mutex> guard(doneMutex);
        done = true;
        doneCv.notify_all();
    });
    const auto answered = [&](std::chrono::milliseconds within) {
        std::unique_lock<std::mutex> lock(doneMutex);
        return doneCv.wait_for(lock, within, [&] { return done; });
    };
    ++g_callsOut;
    if (!answered(kQuickAnswer))
        do Application->ProcessMessages();
        while (!answered(kSlice));
    worker.join();
    if (--g_callsOut == 0) {
        const std::vector<std::pair<HWND, UINT>> held = std::move(g_held);
        g_held.clear();
        for (const auto& [window, message] : held) PostMessage(window, message, 0, 0);
    }
    if (failure) std::rethrow_exception(failure);
}

bool DriveCallOut() { return g_callsOut > 0; }

bool HoldUntilDriveAnswers(HWND window, UINT message)
{
    if (!DriveCallOut()) return false;
    for (const auto& held : g_held)
        if (held.first == window && held.second == message) return true;
    g_held.emplace_back(window, message);
    return true;
}
