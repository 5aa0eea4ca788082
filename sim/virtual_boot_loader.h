#pragma once

#include <cstdint>
#include <map>

#include "protocol/message_id.h"
#include "sim/device_frames.h"
#include "sim/wardpost_profile.h"

namespace tarvik::sim {

// What the boot loader sends back for one request.
struct CBootLoaderAnswer {
    EMessageId messageId = EMessageId::UC;
    CPayload payload;
    // The image was taken: the device restarts into its application.
    bool startsApplication = false;
};

// The Wardpost's boot loader: it reports its memory layout (UC), takes the
// announcement of an image (US), writes the image bytes into flash (UD) and
// checks them against the announced checksum at the end (UE).
class CVirtualBootLoader {
public:
    // The boot loader knows UC, US, UD and UE and ignores every other request,
    // the host's abort UA included: the next US starts afresh.
    static bool Takes(std::uint8_t messageId);

    // Forgets an announced image and the bytes taken for it, as every start
    // of the boot loader does, a re-plug included: data and end requests are
    // then refused until the next announcement. Flash keeps its content.
    void Start();

    // Carries out a request the boot loader takes.
    CBootLoaderAnswer Answer(const CBootLoaderProfile& profile, const CRequest& request);

    // Flash content written so far: address -> byte.
    const std::map<std::uint32_t, std::uint8_t>& Flash() const { return m_flash; }

private:
    bool m_announced = false;         // a US was taken since the last start
    std::uint16_t m_checksum = 0;     // announced by US
    std::uint32_t m_receivedSum = 0;  // sum of the image bytes received since US
    std::map<std::uint32_t, std::uint8_t> m_flash;
};

}  // namespace tarvik::sim
