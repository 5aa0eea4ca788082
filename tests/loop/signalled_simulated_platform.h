#pragma once

#include <functional>
#include <vector>

#include "sim/simulated_hid_platform.h"

namespace tarvik::test {

// The simulated HID services with notices that a loop waits on, as it waits
// on the real systems' ones: a descriptor that turns readable (Linux), an
// event that is set (Windows), each time the device is worked with, until
// the notices are taken.
class CSignalledSimulatedPlatform : public sim::CSimulatedHidPlatform {
public:
    CSignalledSimulatedPlatform(sim::CWardpostProfile profile, int vendorId,
                                sim::CUsbTiming timing);
    ~CSignalledSimulatedPlatform() override;
    CSignalledSimulatedPlatform(const CSignalledSimulatedPlatform&) = delete;
    CSignalledSimulatedPlatform& operator=(const CSignalledSimulatedPlatform&) = delete;

#ifdef _WIN32
    void* NoticeEvent() const override {
        return m_event;
    }
#else
    int NoticeDescriptor() const override {
        return m_descriptor;
    }
#endif
    std::vector<DeviceNotice> TakeNotices() override;

    // As the simulated platform's, then signals: arrivals and removals it
    // caused wait.
    void WithDevice(const std::function<void(sim::CVirtualWardpost&)>& action);

private:
#ifdef _WIN32
    void* m_event = nullptr;
#else
    int m_descriptor = -1;
#endif
};

}  // namespace tarvik::test
