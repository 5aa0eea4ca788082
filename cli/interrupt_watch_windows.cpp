#include "interrupt_watch.h"

#include <windows.h>

#include <asio/windows/object_handle.hpp>
#include <atomic>
#include <utility>

namespace tarvik::cli {
namespace {

// The console calls its control handler on a thread of its own and hands it
// no context, so the event the handler sets is the one thing kept outside the
// watch. A program has one watch at a time.
std::atomic<HANDLE> g_interruptEvent{nullptr};

BOOL WINAPI OnConsoleControl(DWORD type) {
    const HANDLE event = g_interruptEvent.load();
    if ((type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT) || event == nullptr) {
        return FALSE;
    }
    SetEvent(event);
    return TRUE;
}

}  // namespace

struct CInterruptWatch::Watch {
    Watch(asio::io_context& context, HANDLE event, std::function<void()> call)
        : handle(context, event), onInterrupt(std::move(call)) {}

    ~Watch() {
        SetConsoleCtrlHandler(OnConsoleControl, FALSE);
        g_interruptEvent = nullptr;
        // The handle closes the event as it goes.
    }

    // A wait holds on to the watch only weakly: one that was done already
    // when the watch went finds nothing to call.
    static void WaitForEvent(const std::shared_ptr<Watch>& watch) {
        watch->handle.async_wait(
            [weak = std::weak_ptr<Watch>(watch)](const asio::error_code& error) {
                const std::shared_ptr<Watch> alive = weak.lock();
                if (error || !alive) {
                    return;
                }
                WaitForEvent(alive);
                alive->onInterrupt();
            });
    }

    asio::windows::object_handle handle;
    std::function<void()> onInterrupt;
};

CInterruptWatch::CInterruptWatch(asio::io_context& context, std::function<void()> onInterrupt) {
    // Auto-reset: each Ctrl-C ends one wait.
    const HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (event == nullptr) {
        return;
    }
    auto watch = std::make_shared<Watch>(context, event, std::move(onInterrupt));
    g_interruptEvent = event;
    if (SetConsoleCtrlHandler(OnConsoleControl, TRUE)) {
        Watch::WaitForEvent(watch);
        m_watch = std::move(watch);
    }
}

CInterruptWatch::~CInterruptWatch() = default;

}  // namespace tarvik::cli
