#include "sim/virtual_boot_loader.h"

namespace tarvik::sim {

namespace {

enum EUpdateMessageId : std::uint8_t {
    kUpdateConnect = 232,  // UC
    kUpdateStart = 233,    // US
    kUpdateData = 234,     // UD
    kUpdateEnd = 235,      // UE
    kUpdateAbort = 236,    // UA, also the device error report
};

constexpr std::size_t kConnectAnswerLength = 28;
constexpr std::size_t kErrorReportLength = 12;
// Nothing announced since the boot loader started: every address is outside
// the image it takes.
constexpr std::uint32_t kOutOfRange = 3;
constexpr std::uint32_t kInvalidChecksum = 4;
// UD payload: the address, then the data bytes.
constexpr std::size_t kDataOffset = 4;

CPayload ConnectAnswer(const CBootLoaderProfile& profile) {
    CPayload payload(kConnectAnswerLength, 0);
    PutLittleEndian(payload, 4, profile.bootLoaderStart, 4);
    PutLittleEndian(payload, 8, profile.bootLoaderSize, 4);
    PutLittleEndian(payload, 12, profile.applicationStart, 4);
    PutLittleEndian(payload, 16, profile.applicationSize, 4);
    PutLittleEndian(payload, 20, profile.bootPassword, 4);
    payload[26] = profile.bytesPerCommand;
    payload[27] = profile.hardwareVersion;
    return payload;
}

CPayload ErrorReport(std::uint32_t number, std::uint32_t auxInfo) {
    CPayload report(kErrorReportLength, 0);
    PutLittleEndian(report, 4, number, 4);
    PutLittleEndian(report, 8, auxInfo, 4);
    return report;
}

}  // namespace

bool CVirtualBootLoader::Takes(std::uint8_t messageId) {
    return messageId >= kUpdateConnect && messageId <= kUpdateEnd;
}

void CVirtualBootLoader::Start() {
    m_announced = false;
    m_checksum = 0;
    m_receivedSum = 0;
}

CBootLoaderAnswer CVirtualBootLoader::Answer(const CBootLoaderProfile& profile,
                                             const CRequest& request) {
    if (!m_announced && (request.messageId == kUpdateData || request.messageId == kUpdateEnd)) {
        const std::uint32_t address =
            request.messageId == kUpdateData ? request.LittleEndian(0, 4) : 0;
        return {kUpdateAbort, ErrorReport(kOutOfRange, address)};
    }
    switch (request.messageId) {
        case kUpdateConnect:
            return {kUpdateConnect, ConnectAnswer(profile)};
        case kUpdateStart:
            // Start address and size (payload 4..11) tell the device nothing it checks here.
            m_announced = true;
            m_checksum = static_cast<std::uint16_t>(request.LittleEndian(12, 2));
            m_receivedSum = 0;
            return {kUpdateStart, {}};
        case kUpdateData: {
            const std::uint32_t address = request.LittleEndian(0, 4);
            for (std::size_t i = kDataOffset; i < request.length; ++i) {
                const std::uint8_t byte = request.Byte(i);
                m_flash[address + static_cast<std::uint32_t>(i - kDataOffset)] = byte;
                m_receivedSum += byte;
            }
            return {kUpdateData, {}};
        }
        default: {  // UE
            const auto sum = static_cast<std::uint16_t>(m_receivedSum);
            if (sum != m_checksum) {
                return {kUpdateAbort, ErrorReport(kInvalidChecksum, sum)};
            }
            return {kUpdateEnd, {}, true};
        }
    }
}

}  // namespace tarvik::sim
