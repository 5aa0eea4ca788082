/*
 * Maps service actions and outcomes to the words service_records stores, and tells which kinds
 * count as a service. RecordKind and IsServiceKind both search the same table in order.
 */
#include "history/record_kinds.h"

#include <cstring>

namespace tarvik::history {
namespace {

struct CKindName {
    EServiceAction action;
    const char* kind;
    bool service;
};

// Login and counters-read are the only entries marked as not a service.
constexpr CKindName kKinds[] = {
    {EServiceAction::Login, "login", false},
    {EServiceAction::CountersRead, "counters-read", false},
    {EServiceAction::EventsReadout, "events-readout", true},
    {EServiceAction::ClockSet, "clock-set", true},
    {EServiceAction::SettingsWritten, "settings-written", true},
    {EServiceAction::CountersCleared, "counters-cleared", true},
    {EServiceAction::EventsCleared, "events-cleared", true},
    {EServiceAction::PasswordChanged, "password-changed", true},
    {EServiceAction::SoftwareUpdate, "software-update", true},
    {EServiceAction::ModificationSent, "modification-sent", true},
    {EServiceAction::CommandsSent, "commands-sent", true},
    {EServiceAction::ServiceVisit, "service-visit", true},
};

}  // namespace

const char* RecordKind(EServiceAction action) {
    for (const CKindName& name : kKinds) {
        if (name.action == action) {
            return name.kind;
        }
    }
    // An action missing from the table gets this word rather than a null pointer.
    return "unknown";
}

const char* OutcomeWord(EActionOutcome outcome) {
    switch (outcome) {
        case EActionOutcome::Done:
            return "done";
        case EActionOutcome::Failed:
            return "failed";
        case EActionOutcome::Refused:
            return "refused";
    }
    // Reached only by a value outside the three enumerators, which is then stored as failed.
    return "failed";
}

bool IsServiceKind(const char* kind) {
    for (const CKindName& name : kKinds) {
        if (std::strcmp(name.kind, kind) == 0) {
            return name.service;
        }
    }
    // A kind text not in the table is not a service.
    return false;
}

}  // namespace tarvik::history
