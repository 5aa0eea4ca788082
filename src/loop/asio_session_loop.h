#pragma once

#include <asio/io_context.hpp>
#include <asio/steady_timer.hpp>
#ifdef _WIN32
#include <asio/windows/object_handle.hpp>
#else
#include <asio/posix/stream_descriptor.hpp>
#endif
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "app/tarvik_session.h"
#include "interfaces/timers.h"
#include "usb/hid_platform.h"
#include "usb/usb_hid_driver.h"

namespace tarvik {

// Runs a session on an Asio event loop of its own, without a toolkit: its
// four timers, the device's arrival and removal notices, and an immediate
// poll whenever the receive thread has put bytes into the ring. It calls the
// session as the Qt loop does. The session must outlive the loop: once the
// loop has gone, neither the receive thread nor a timer reaches the session
// through it.
class CAsioSessionLoop : public CTimers {
public:
    CAsioSessionLoop(CHidPlatform& platform, CUSBHIDDriver& driver, CTarvikSession& session);
    ~CAsioSessionLoop() override;
    CAsioSessionLoop(const CAsioSessionLoop&) = delete;
    CAsioSessionLoop& operator=(const CAsioSessionLoop&) = delete;

    void StartTimer(int id, std::uint32_t periodMs) override;
    void StopTimer(int id) override;

    // Handles events until `done` holds (it is asked after every event) or
    // `limit` has passed; returns whether `done` holds. Unlike Qt's loop,
    // Asio's runs no loop inside one of its events: never call it from a
    // timer tick, a poll or a notice.
    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);
    // Handles the events that are due now, without waiting for any; never
    // from inside one of the loop's own events either.
    void HandleDueEvents();

    // The loop's own Asio context, for a program's other timers and waits:
    // made from it, they must be gone before the loop is.
    asio::io_context& Context() { return m_context; }

private:
    // A periodic timer. Each start and stop makes a new generation: a tick of
    // an earlier one, already on its way when the timer was stopped or
    // started again, is dropped.
    struct CTimer {
        explicit CTimer(asio::io_context& context) : timer(context) {}
        asio::steady_timer timer;
        std::chrono::milliseconds period{0};
        std::uint64_t generation = 0;
    };

    void WaitForTick(int id, CTimer& timer);
    void OnTick(int id);
    // Waits on `copy` of the platform's notice descriptor or event, which
    // the watch owns; `none` when there is no copy, `close` to let go of
    // one that cannot be waited on.
    template <class TWatch, class TNative, class TClose>
    void WatchNotices(TNative copy, TNative none, TClose close);
    void WaitForNotices();
    void HandleNotices();
    // Notices are waited on, not looked for on every poll tick.
    bool NoticesWatched() const;

    CHidPlatform& m_platform;
    CUSBHIDDriver& m_driver;
    CTarvikSession& m_session;
    // First, so that it goes last: what is still queued in it is dropped,
    // unrun, once the timers and the notice watch have gone.
    asio::io_context m_context;
    std::map<int, std::unique_ptr<CTimer>> m_timers;
#ifdef _WIN32
    // Windows has an event instead of a descriptor for notices.
    std::unique_ptr<asio::windows::object_handle> m_noticeWatch;
#else
    std::unique_ptr<asio::posix::stream_descriptor> m_noticeWatch;
#endif
};

}  // namespace tarvik
