/*
 * Builds a CHidrawDevice on the host end of a SOCK_SEQPACKET pair and on a nonblocking eventfd,
 * and keeps the other end of the pair as the device side the test drives. The private constructor
 * takes the pair, so a single socketpair call supplies both members.
 */
#include "report_node.h"

#include <sys/eventfd.h>
#include <sys/socket.h>

#include <stdexcept>
#include <utility>

namespace tarvik::test {

namespace {

// The host's end and the device's end.
std::pair<CUniqueFd, CUniqueFd> SeqpacketPair() {
    int fds[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds) != 0) {
        throw std::runtime_error("no socket pair for a report node");
    }
    return {CUniqueFd(fds[0]), CUniqueFd(fds[1])};
}

}  // namespace

CReportNode::CReportNode(const ReportLengths& lengths) : CReportNode(SeqpacketPair(), lengths) {}

CReportNode::CReportNode(std::pair<CUniqueFd, CUniqueFd> hostAndDevice,
                         const ReportLengths& lengths)
    : m_deviceSide(std::move(hostAndDevice.second)),
      m_device(std::move(hostAndDevice.first), CUniqueFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
               lengths) {}

void CReportNode::SendReport(const Bytes& report) {
    // A send that moves fewer bytes than the report counts as a failure.
    if (::send(m_deviceSide.Get(), report.data(), report.size(), 0) !=
        static_cast<ssize_t>(report.size())) {
        throw std::runtime_error("the device cannot send a report");
    }
}

void CReportNode::Unplug() {
    m_deviceSide = CUniqueFd();
}

}  // namespace tarvik::test
