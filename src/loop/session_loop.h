#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#ifdef Q_OS_WIN
#include <QWinEventNotifier>
#endif
#include <chrono>
#include <functional>
#include <map>
#include <memory>

#include "app/tarvik_session.h"
#include "interfaces/timers.h"
#include "usb/hid_platform.h"
#include "usb/usb_hid_driver.h"

namespace tarvik {

// Runs a session on Qt's event loop: its four timers, the device's arrival and
// removal notices, and an immediate poll whenever the receive thread has
// put bytes into the ring. Shared by the window and the command line. The
// session must outlive the loop: once the loop has gone, neither the receive
// thread nor a timer reaches the session through it.
class CSessionLoop : public QObject, public CTimers {
public:
    CSessionLoop(CHidPlatform& platform, CUSBHIDDriver& driver, CTarvikSession& session);
    ~CSessionLoop() override;

    void StartTimer(int id, std::uint32_t periodMs) override;
    void StopTimer(int id) override;

    // Handles events until `done` holds (it is asked after every event) or
    // `limit` has passed; returns whether `done` holds.
    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);

private:
    void AfterEvent();
    void HandleNotices();
    // Notices are waited on, not looked for on every poll tick.
    bool NoticesWatched() const;

    CHidPlatform& m_platform;
    CUSBHIDDriver& m_driver;
    CTarvikSession& m_session;
    std::map<int, std::unique_ptr<QTimer>> m_timers;
    std::unique_ptr<QSocketNotifier> m_noticeNotifier;
#ifdef Q_OS_WIN
    // Windows has an event instead of a descriptor for notices.
    std::unique_ptr<QWinEventNotifier> m_noticeEvent;
#endif
    std::function<bool()> m_done;
    std::function<void()> m_quit;
};

}  // namespace tarvik
