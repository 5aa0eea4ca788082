/*
 * Turns the end of a sequence into the sentence the status line shows. ResultInWords routes by
 * sequence number: the events readout always goes to ReadoutWords, any other sequence that did not
 * succeed to StoppedWords, the clock set words the clock it sent, and the rest are looked up in
 * kSuccessWords. WhyStopped supplies the reason clause for both failure paths.
 */
#include "app/result_words.h"

#include <array>

#include "app/sequence_table.h"
#include "device/clock_text.h"
#include "device/count_text.h"

namespace tarvik {

// Singular only for exactly 1: 1 gives "1 event", 0 gives "0 events".
std::string EventsText(std::uint32_t count) {
    return CountText(count) + (count == 1 ? " event" : " events");
}

namespace {

// A sequence number and its success sentence; a number in neither this table nor the clock-set
// branch gets "Done.".
struct SuccessWords {
    int sequence;
    const char* words;
};
// The clock set and the events readout say what they did with their data.
constexpr std::array<SuccessWords, 9> kSuccessWords = {{
    {kLoginReadoutSequence, "Login complete."},
    {kSetPasswordSequence, "Password changed."},
    {kCountersReadoutSequence, "Counters read."},
    // The device erases its counters and its events together.
    {kClearCountersSequence, "Counters and events cleared."},
    {kClearEventsSequence, "Counters and events cleared."},
    {kWriteSettingsSequence, "Features written."},
    {kModificationSequence, "Modification file sent."},
    // It leaves the bus for a moment: no surprise when it is missing then.
    {kSoftwareUpdateSequence, "Update complete: the device is restarting with its new software."},
    {kTechnicianStepsNumber, "Commands sent."},
}};

struct CauseWords {
    EEndCause cause;
    const char* why;
};
// Causes whose step or engine message said all there is to say are not here.
constexpr std::array<CauseWords, 6> kCauseWords = {{
    {EEndCause::NotSent, "the command could not be sent"},
    {EEndCause::NoAnswer, "the device did not answer"},
    {EEndCause::IllegalAnswer, "the device's answer was not understood"},
    {EEndCause::DeviceError, "the device reported an error"},
    {EEndCause::NoReattach, "the device did not come back"},
    {EEndCause::Stopped, "cut short"},
}};

// Checked in this order, so a cancel is named even when the device was also unplugged, and
// unplugging beats the engine's cause. Empty for an unlisted cause, and callers then leave the
// clause out.
std::string WhyStopped(const CSequenceEnd& end, const CEndFacts& facts) {
    if (facts.cancelled) {
        return "cancelled";
    }
    if (!facts.deviceConnected) {
        return "the device was unplugged";
    }
    for (const CauseWords& words : kCauseWords) {
        if (words.cause == end.cause) {
            return words.why;
        }
    }
    return {};
}

std::string ReadoutWords(const CSequenceEnd& end, const CEndFacts& facts) {
    const CReadoutResult& readout = facts.readout;
    // An empty path means no file was left, so no count is given, even when the readout is
    // complete.
    const std::string where = readout.path.empty()
                                  ? "no events read."
                                  : EventsText(readout.eventsWritten) + " in " + readout.path + ".";
    if (readout.complete) {
        return "Readout complete: " + where;
    }
    const std::string why = WhyStopped(end, facts);
    // E.g. cancelled after 412 events gives "Readout incomplete (cancelled): 412 events in
    // <path>."; without a reason the parentheses go.
    return "Readout incomplete" + (why.empty() ? "" : " (" + why + ")") + ": " + where;
}

std::string StoppedWords(const CSequence& sequence, const CSequenceEnd& end,
                         const CEndFacts& facts) {
    const std::string what = *sequence.activity != '\0' ? sequence.activity : "The command";
    // All four must hold; otherwise the usual stopped sentence follows.
    if (sequence.number == kLoginReadoutSequence && !end.answered && facts.deviceConnected &&
        end.cause == EEndCause::NoAnswer) {
        // A device whose boot loader runs answers no login.
        return "The device did not answer the login: if it is in its boot loader, press Update.";
    }
    const std::string why = WhyStopped(end, facts);
    return why.empty() ? what + " did not complete." : what + " stopped: " + why + ".";
}

}  // namespace

// Only a successful update gets a sentence, in the past tense; anything else returns empty.
std::string ResultOnReturn(const CSequence& sequence, const CSequenceEnd& end) {
    return sequence.number == kSoftwareUpdateSequence && end.succeeded
               ? "Update complete: the device restarted with its new software."
               : std::string();
}

std::string ResultInWords(const CSequence& sequence, const CSequenceEnd& end,
                          const CEndFacts& facts) {
    // Taken before any success test: ReadoutWords judges by readout.complete, not the engine's
    // result.
    if (sequence.number == kEventsReadoutSequence) {
        return ReadoutWords(end, facts);
    }
    // A login counts as done once it read the device, whatever the engine says.
    const bool succeeded =
        sequence.number == kLoginReadoutSequence ? facts.loggedIn : end.succeeded;
    if (!succeeded) {
        return StoppedWords(sequence, end, facts);
    }
    if (sequence.number == kSetClockSequence) {
        return "Clock set to " + ClockText(facts.clockSent) + ".";
    }
    for (const SuccessWords& words : kSuccessWords) {
        if (words.sequence == sequence.number) {
            return words.words;
        }
    }
    return "Done.";
}

}  // namespace tarvik
