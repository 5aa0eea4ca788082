/*
 * Turns what a session did into values a service history keeps: ServiceActionOf maps a sequence
 * number, the technician's own command run included, to its action by a linear search of
 * kSequenceActions, and the text helpers render a clock with its drift, every feature and
 * parameter, and the command texts sent.
 */
#include "app/service_values.h"

#include <array>

#include "app/sequence_table.h"
#include "device/clock_text.h"
#include "protocol/command_masking.h"
#include "protocol/text_encoding.h"

namespace tarvik {
namespace {

struct SequenceAction {
    int sequence;
    EServiceAction action;
};
constexpr std::array<SequenceAction, 11> kSequenceActions = {{
    {kLoginReadoutSequence, EServiceAction::Login},
    {kSetClockSequence, EServiceAction::ClockSet},
    {kSetPasswordSequence, EServiceAction::PasswordChanged},
    {kCountersReadoutSequence, EServiceAction::CountersRead},
    {kClearCountersSequence, EServiceAction::CountersCleared},
    {kEventsReadoutSequence, EServiceAction::EventsReadout},
    {kClearEventsSequence, EServiceAction::EventsCleared},
    {kWriteSettingsSequence, EServiceAction::SettingsWritten},
    {kModificationSequence, EServiceAction::ModificationSent},
    {kSoftwareUpdateSequence, EServiceAction::SoftwareUpdate},
    {kTechnicianStepsNumber, EServiceAction::CommandsSent},
}};

}  // namespace

// Any number not listed gives nullopt, and the session then reports nothing for that sequence.
std::optional<EServiceAction> ServiceActionOf(int sequenceNumber) {
    for (const SequenceAction& entry : kSequenceActions) {
        if (entry.sequence == sequenceNumber) {
            return entry.action;
        }
    }
    return std::nullopt;
}

std::string ClockWithDriftText(const CDeviceClock& clock, std::optional<std::int64_t> drift) {
    if (!drift) {
        return ClockText(clock);
    }
    // std::to_string already writes a minus, so only the other sign needs "+": 125 gives "(drift
    // +125 s)", -30 "(drift -30 s)", 0 "(drift +0 s)".
    return ClockText(clock) + " (drift " + (*drift >= 0 ? "+" : "") + std::to_string(*drift) +
           " s)";
}

std::string SettingsText(const CFeatureSettings& settings) {
    std::string text;
    for (const FeatureBit& bit : kFeatureBits) {
        text += std::string(text.empty() ? "" : " ") + bit.name + "=" +
                (settings.features.Has(bit.feature) ? "1" : "0");
    }
    for (const ParameterName& parameter : kParameterNames) {
        // The parameters follow the feature bits, each read through its member pointer, so each
        // takes a leading space.
        text += std::string(" ") + parameter.name + "=" +
                std::to_string(settings.parameters.*parameter.member);
    }
    return text;
}

std::string CommandTextsShown(const std::vector<std::string>& texts) {
    std::string shown;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // Secrets are masked in the raw text before it is converted from the local 8-bit encoding
        // to UTF-8; an empty list gives an empty string.
        shown += (i == 0 ? "" : "\n") + Local8BitToUtf8(MaskCommandSecrets(texts[i]));
    }
    return shown;
}

}  // namespace tarvik
