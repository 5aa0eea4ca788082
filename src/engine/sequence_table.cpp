#include "engine/sequence_table.h"

#include "device/counters.h"
#include "device/events_readout.h"
#include "device/login_readout.h"
#include "device/settings_writes.h"
#include "dialogs/password.h"
#include "modification/modification_sequence.h"
#include "update/update_sequence.h"

namespace tarvik {
namespace {

// clang-format off
// Each step: end mark, minimum software version, command text, timeout in ms,
// command builder, response handler.

constexpr SequenceStep kLoginReadout[] = {
    {false, 0, "SR",     1000, nullptr, OnSR},
    {false, 0, "VR",     1000, nullptr, OnVR},
    {false, 4, "BS",     1000, nullptr, OnBS},
    {false, 4, "TG",     1000, nullptr, OnTG},
    {false, 4, "WC",     1000, nullptr, OnWC},
    {false, 4, "WG",     1000, nullptr, OnWG},
    {false, 4, "PR 260", 1000, nullptr, OnPR260},
    {false, 4, "PR 251", 1000, nullptr, OnPR251},
    {false, 4, "WH",     1000, nullptr, OnWH},
    {false, 5, "PR 232", 1000, nullptr, OnPR232},
    {false, 5, "PR 234", 1000, nullptr, OnPR234},
    {false, 5, "PR 233", 1000, nullptr, OnPR233},
    {false, 5, "PR 235", 1000, nullptr, OnPR235},
    {false, 4, "PG",     1000, nullptr, OnPG},
    {true,  4, "",       0,    nullptr, OnLoginEnd},
};

constexpr SequenceStep kSetClock[] = {
    {false, 0, "TS", 1200, BuildTS, nullptr},
    {true,  4, "",   0,    nullptr, nullptr},
};

constexpr SequenceStep kSetPassword[] = {
    {false, 0, "PS", 1000, BuildPS, OnPS},
    {true,  4, "",   0,    nullptr, nullptr},
};

constexpr SequenceStep kCountersReadout[] = {
    {false, 0, "WC", 1000, nullptr, OnWC},
    {false, 4, "WG", 1000, nullptr, OnWG},
    {true,  4, "",   0,    nullptr, nullptr},
};

// Clearing the counters and clearing the events send the same commands: the
// device erases both, and the counters are read back at once.
constexpr SequenceStep kClearMemory[] = {
    {false, 0, "WE", 4000, nullptr, nullptr},
    {false, 4, "WC", 1000, nullptr, OnWC},
    {false, 4, "WG", 1000, nullptr, OnWG},
    {true,  4, "",   0,    nullptr, nullptr},
};

// The WA step repeats until the device has no records left.
constexpr SequenceStep kEventsReadout[] = {
    {false, 0, "WR", 1000, BuildWR, OnWR},
    {false, 4, "WA", 2000, nullptr, OnWR},
    {true,  4, "",   0,    nullptr, nullptr},
};

// Parameters 234, 232, 235 and 233 exist from software version 5 on.
constexpr SequenceStep kWriteSettings[] = {
    {false, 0, "PW", 1000, BuildPW260, nullptr},
    {false, 5, "PW", 1000, BuildPW234, nullptr},
    {false, 5, "PW", 1000, BuildPW232, nullptr},
    {false, 5, "PW", 1000, BuildPW235, nullptr},
    {false, 5, "PW", 1000, BuildPW233, nullptr},
    {false, 4, "PW", 1000, BuildPW251, nullptr},
    {true,  4, "",   0,    nullptr,    nullptr},
};

// One step, sent again for every line of the file.
constexpr SequenceStep kModification[] = {
    {false, 0, "Modification", 1000, BuildModification, OnModification},
    {true,  4, "",             0,    nullptr,           nullptr},
};

// The UD step repeats until the whole image is sent.
constexpr SequenceStep kSoftwareUpdate[] = {
    {false, 0, "UC", 1000, nullptr, OnUC},
    {false, 4, "US", 1000, BuildUS, OnUS},
    {false, 4, "UD", 1000, BuildUD, OnUD},
    {false, 4, "UE", 1000, nullptr, OnUE},
    {true,  4, "",   0,    nullptr, nullptr},
};

// clang-format on

}  // namespace

const SequenceTable kSequenceTable = {
    kLoginReadout,  kSetClock,    kSetPassword,   kCountersReadout, kClearMemory,
    kEventsReadout, kClearMemory, kWriteSettings, kModification,    kSoftwareUpdate,
};

}  // namespace tarvik
