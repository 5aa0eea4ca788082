/*
 * Simulates the boot loader's side of an update. Takes filters the ids it answers, and Start
 * clears the announcement state. Answer carries an announced checksum and a running byte sum
 * across US, UD and UE, and writes UD bytes into a flash map that no Start clears. Each answer has
 * either the request's id or kDeviceErrorReport with an error payload, and a UE whose sum matches
 * sets startsApplication.
 */
#include "sim/virtual_boot_loader.h"

#include "protocol/boot_loader_answers.h"

namespace tarvik::sim {

namespace {

// Nothing announced since the boot loader started: every address is outside
// the image it takes.
constexpr std::uint32_t kOutOfRange = 3;
constexpr std::uint32_t kInvalidChecksum = 4;
// UD payload: the address, then the data bytes.
constexpr std::size_t kDataOffset = 4;

CPayload ConnectAnswer(const CBootLoaderProfile& profile) {
    CBootInfo info;
    info.bootLoaderStart = profile.bootLoaderStart;
    info.bootLoaderSize = profile.bootLoaderSize;
    info.applicationStart = profile.applicationStart;
    info.applicationSize = profile.applicationSize;
    info.bootPassword = profile.bootPassword;
    info.bytesPerCommand = profile.bytesPerCommand;
    info.deviceHardwareVersion = profile.hardwareVersion;
    return WriteBootInfo(info);
}

CPayload ErrorReport(std::uint32_t number, std::uint32_t auxInfo) {
    return WriteErrorReport({number, auxInfo});
}

}  // namespace

bool CVirtualBootLoader::Takes(std::uint8_t messageId) {
    // Accepts every id byte from UC through UE inclusive, so the result follows the numeric order
    // of those ids.
    return messageId >= IdByte(EMessageId::UC) && messageId <= IdByte(EMessageId::UE);
}

void CVirtualBootLoader::Start() {
    m_announced = false;
    m_checksum = 0;
    m_receivedSum = 0;
}

CBootLoaderAnswer CVirtualBootLoader::Answer(const CBootLoaderProfile& profile,
                                             const CRequest& request) {
    const auto id = static_cast<EMessageId>(request.messageId);
    // Before any US, a UD is refused with its own address as auxiliary information, and a UE with
    // 0.
    if (!m_announced && (id == EMessageId::UD || id == EMessageId::UE)) {
        const std::uint32_t address = id == EMessageId::UD ? request.LittleEndian(0, 4) : 0;
        return {kDeviceErrorReport, ErrorReport(kOutOfRange, address)};
    }
    switch (id) {
        case EMessageId::UC:
            return {EMessageId::UC, ConnectAnswer(profile)};
        case EMessageId::US:
            // Start address and size (payload 4..11) tell the device nothing it checks here.
            m_announced = true;
            // Only the checksum in payload bytes 12 and 13 is kept, and the byte sum starts over,
            // so a second US restarts the count.
            m_checksum = static_cast<std::uint16_t>(request.LittleEndian(12, 2));
            m_receivedSum = 0;
            return {EMessageId::US, {}};
        case EMessageId::UD: {
            const std::uint32_t address = request.LittleEndian(0, 4);
            for (std::size_t i = kDataOffset; i < request.length; ++i) {
                const std::uint8_t byte = request.Byte(i);
                // Each byte lands at the address plus its offset past the four address bytes.
                // Writing an address again replaces its byte, but the sum adds both.
                m_flash[address + static_cast<std::uint32_t>(i - kDataOffset)] = byte;
                m_receivedSum += byte;
            }
            return {EMessageId::UD, {}};
        }
        default: {  // UE
            // The sum is compared in 16 bits: 300 bytes of 0xff sum to 76500, which truncates to
            // 0x2ad4.
            const auto sum = static_cast<std::uint16_t>(m_receivedSum);
            if (sum != m_checksum) {
                return {kDeviceErrorReport, ErrorReport(kInvalidChecksum, sum)};
            }
            return {EMessageId::UE, {}, true};
        }
    }
}

}  // namespace tarvik::sim
