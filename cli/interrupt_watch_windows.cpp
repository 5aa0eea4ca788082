#include "interrupt_watch.h"

#include <windows.h>

#include <QWinEventNotifier>
#include <atomic>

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
    HANDLE event = nullptr;
    std::unique_ptr<QWinEventNotifier> notifier;

    ~Watch() {
        SetConsoleCtrlHandler(OnConsoleControl, FALSE);
        g_interruptEvent = nullptr;
        notifier.reset();
        CloseHandle(event);
    }
};

CInterruptWatch::CInterruptWatch(std::function<void()> onInterrupt) {
    // Auto-reset: each Ctrl-C wakes the notifier once.
    const HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (event == nullptr) {
        return;
    }
    auto watch = std::make_unique<Watch>();
    watch->event = event;
    watch->notifier = std::make_unique<QWinEventNotifier>(event);
    QObject::connect(watch->notifier.get(), &QWinEventNotifier::activated,
                     [onInterrupt = std::move(onInterrupt)] { onInterrupt(); });
    g_interruptEvent = event;
    if (SetConsoleCtrlHandler(OnConsoleControl, TRUE)) {
        m_watch = std::move(watch);
    }
}

CInterruptWatch::~CInterruptWatch() = default;

}  // namespace tarvik::cli
