/*
 * Wraps the simulated HID platform so a test loop can block on a real system handle. After each
 * WithDevice action it signals an eventfd on Linux or a manual-reset event on Windows. TakeNotices
 * clears that handle before handing over the queued notices.
 */
#include "loop/signalled_simulated_platform.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/eventfd.h>
#include <unistd.h>
#endif

namespace tarvik::test {

CSignalledSimulatedPlatform::CSignalledSimulatedPlatform(sim::CWardpostProfile profile,
                                                         int vendorId, sim::CUsbTiming timing)
    : CSimulatedHidPlatform(std::move(profile), vendorId, timing) {
#ifdef _WIN32
    // Manual reset, so the event stays set across several waits until TakeNotices resets it.
    m_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    EXPECT_NE(m_event, nullptr);
#else
    // Non-blocking, so the drain in TakeNotices returns at once when nothing was written.
    m_descriptor = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    EXPECT_GE(m_descriptor, 0);
#endif
}

CSignalledSimulatedPlatform::~CSignalledSimulatedPlatform() {
#ifdef _WIN32
    CloseHandle(m_event);
#else
    ::close(m_descriptor);
#endif
}

std::vector<DeviceNotice> CSignalledSimulatedPlatform::TakeNotices() {
#ifdef _WIN32
    ResetEvent(m_event);
#else
    std::uint64_t count = 0;
    // Empties the count; nothing to read is no fault.
    [[maybe_unused]] const ssize_t read = ::read(m_descriptor, &count, sizeof count);
#endif
    // The handle is cleared before the notices are taken, so a notice queued in between leaves it
    // set rather than unsignalled.
    return CSimulatedHidPlatform::TakeNotices();
}

void CSignalledSimulatedPlatform::WithDevice(
    const std::function<void(sim::CVirtualWardpost&)>& action) {
    // The action runs first, so its notices are queued before a waiter can wake.
    CSimulatedHidPlatform::WithDevice(action);
#ifdef _WIN32
    SetEvent(m_event);
#else
    const std::uint64_t one = 1;
    EXPECT_EQ(::write(m_descriptor, &one, sizeof one), static_cast<ssize_t>(sizeof one));
#endif
}

}  // namespace tarvik::test
