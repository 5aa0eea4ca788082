/*
 * Turns the platform's arrival and removal notices, and the receive thread's reports of a vanished
 * device, into the session's attach and detach calls, by way of the transport's own device
 * bookkeeping.
 */
#include "loop/session_events.h"

namespace tarvik {

void HandleDeviceNotices(CHidPlatform& platform, CUSBHIDDriver& driver, CTarvikSession& session) {
    for (const DeviceNotice& notice : platform.TakeNotices()) {
        // The transport decides each notice first, so the session hears only the changes the
        // transport reports; Other changes nothing.
        switch (driver.HandleDeviceChange(notice)) {
            case CUSBHIDDriver::EDeviceChange::Attached:
                session.OnDeviceAttached();
                break;
            case CUSBHIDDriver::EDeviceChange::Detached:
                session.OnDeviceDetached();
                break;
            case CUSBHIDDriver::EDeviceChange::Other:
                break;
        }
    }
}

void HandleDeviceGone(CUSBHIDDriver& driver, CTarvikSession& session, std::uint32_t connection) {
    if (driver.HandleDeviceGone(connection) == CUSBHIDDriver::EDeviceChange::Detached) {
        session.OnDeviceDetached();
    }
}

}  // namespace tarvik
