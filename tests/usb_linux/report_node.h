#pragma once

#include <utility>

#include "report_descriptors.h"
#include "usb/linux/hidraw_device.h"
#include "usb/linux/report_descriptor.h"
#include "usb/linux/unique_fd.h"

namespace tarvik::test {

// A hidraw device on a node as strict as hidraw about report boundaries: a
// SOCK_SEQPACKET socket pair, so each read() takes exactly one whole report,
// a short one included, and what does not fit the buffer is dropped. The
// test holds the device's end.
class CReportNode {
public:
    explicit CReportNode(const ReportLengths& lengths);

    CHidrawDevice& Device() { return m_device; }
    // The device sends one report.
    void SendReport(const Bytes& report);
    // The device leaves: its end of the node is closed.
    void Unplug();

private:
    CReportNode(std::pair<CUniqueFd, CUniqueFd> hostAndDevice, const ReportLengths& lengths);

    CUniqueFd m_deviceSide;
    CHidrawDevice m_device;
};

}  // namespace tarvik::test
