/*
 * Turns a profile's JSON text into a CWardpostProfile, starting from DefaultWardpostProfile and
 * overwriting only the keys the text holds. Each JSON object is read through a table of CFieldRow
 * entries, a name plus a reader function, that ReadObject walks key by key. An unknown key or a
 * bad value stops the load with a message naming its dotted path, such as "clock.month" or
 * "faults[2].ms". Faults are read in two passes: the table fills a loose CFaultEntry, then
 * MakeFaultRule checks it against kFaultKinds and builds the CFaultRule. Nothing reaches the
 * caller's profile until every key has been read.
 */
#include "sim/wardpost_profile.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>

#include "protocol/command_table.h"
#include "protocol/message_id.h"
#include "sim/device_frames.h"

namespace tarvik::sim {

namespace {

using nlohmann::json;

// Wraps a key in double quotes for error messages; the key itself is not escaped.
std::string Quoted(const std::string& key) {
    return "\"" + key + "\"";
}

// Accepts only a non-negative JSON integer no larger than Number's maximum; negative integers and
// any floating-point value, even 3.0, fail the unsigned test. For std::uint8_t the message reads
// "from 0 to 255", and number is left untouched on failure.
template <typename Number>
bool ReadNumber(const json& value, const std::string& key, Number& number, std::string& error) {
    constexpr std::uint64_t kMax = std::numeric_limits<Number>::max();
    if (!value.is_number_unsigned() || value.get<std::uint64_t>() > kMax) {
        error = Quoted(key) + " must be a whole number from 0 to " + std::to_string(kMax);
        return false;
    }
    number = static_cast<Number>(value.get<std::uint64_t>());
    return true;
}

// A whole number of seconds either way, at most a century.
bool ReadClockOffset(const json& value, const std::string& key, CWardpostProfile& profile,
                     std::string& error) {
    // A century of 366-day years: 100 * 366 * 86400 = 3,162,240,000 seconds, well inside
    // std::int64_t, so the bound holds either way.
    constexpr auto kMax = std::uint64_t{kMaxClockOffsetSeconds};
    // Unsigned numbers beyond the signed range never reach the signed read.
    const bool inRange = value.is_number_unsigned() ? value.get<std::uint64_t>() <= kMax
                         : value.is_number_integer()
                             ? value.get<std::int64_t>() >= -kMaxClockOffsetSeconds
                             : false;
    if (!inRange) {
        error = Quoted(key) + " must be a whole number of seconds from " +
                std::to_string(-kMaxClockOffsetSeconds) + " to " + std::to_string(kMax);
        return false;
    }
    // Both accepted branches hold a value within the century bound, so this signed read keeps it
    // exactly; a present key always sets the optional, even to 0.
    profile.clockOffsetSeconds = value.get<std::int64_t>();
    return true;
}

// Only JSON true or false; 0, 1 or "true" are refused.
bool ReadFlag(const json& value, const std::string& key, bool& flag, std::string& error) {
    if (!value.is_boolean()) {
        error = Quoted(key) + " must be true or false";
        return false;
    }
    flag = value.get<bool>();
    return true;
}

// Serial number and password: the text's bytes as they are, at most eight.
bool ReadDeviceText(const json& value, const std::string& key, std::string& text,
                    std::string& error) {
    // The limit counts bytes of the string, not characters, so multi-byte UTF-8 characters use up
    // several; an empty text passes.
    if (!value.is_string() || value.get_ref<const std::string&>().size() > kDeviceTextBytes) {
        error = Quoted(key) + " must be a text of at most " + std::to_string(kDeviceTextBytes) +
                " bytes";
        return false;
    }
    text = value.get<std::string>();
    return true;
}

template <typename Number>
bool ReadNumberList(const json& value, const std::string& key, std::vector<Number>& numbers,
                    std::string& error) {
    if (!value.is_array()) {
        error = Quoted(key) + " must be a list of numbers";
        return false;
    }
    // Sizes the result to the array and reads each element in place, so a failure leaves a partly
    // filled vector; every caller reads into a local or into the profile copy that a failed load
    // discards. Messages name the element, as in "events[3]", and an empty array gives an empty
    // vector.
    numbers.assign(value.size(), 0);
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (!ReadNumber(value[i], key + "[" + std::to_string(i) + "]", numbers[i], error)) {
            return false;
        }
    }
    return true;
}

// A parameter number as commands write it: 1 to 8 hexadecimal digits.
bool ParseParameterNumber(const std::string& text, std::uint32_t& number) {
    // At most eight hex digits always fit 32 bits; leading zeros count towards the eight, so
    // "000000260" is refused.
    if (text.empty() || text.size() > 8) {
        return false;
    }
    number = 0;
    for (const char c : text) {
        std::uint32_t digit = 0;
        if (c >= '0' && c <= '9') {
            digit = static_cast<std::uint32_t>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<std::uint32_t>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<std::uint32_t>(c - 'A' + 10);
        } else {
            return false;
        }
        // Each digit shifts the value one hex place: "260" gives 0x2, then 0x26, then 0x260. Case
        // does not matter and "0260" gives the same number, which ReadParameters catches as a
        // duplicate.
        number = number << 4 | digit;
    }
    return true;
}

// One field of a JSON object and how to read it into the target.
template <typename Target>
struct CFieldRow {
    std::string_view name;
    // Gets the dotted key for messages and the whole target, so one signature serves both single
    // members and composite readers such as "clock".
    bool (*read)(const json& value, const std::string& key, Target& target, std::string& error);
};

// Pulls the class out of a pointer-to-member type so ReadNumberField can name its target
// parameter; only the partial specialisation is defined, so anything but a data-member pointer
// fails to compile.
template <typename Member>
struct CMemberOf;
template <typename Target, typename Field>
struct CMemberOf<Field Target::*> {
    using TargetType = Target;
};

// Instantiated once per member, this yields a plain function matching CFieldRow<Target>::read,
// letting one table hold members of different number types; the member's own type sets the range
// ReadNumber checks.
template <auto kMember>
bool ReadNumberField(const json& value, const std::string& key,
                     typename CMemberOf<decltype(kMember)>::TargetType& target,
                     std::string& error) {
    return ReadNumber(value, key, target.*kMember, error);
}

// Reads the fields an object holds; fields it does not hold keep their value.
template <typename Target, std::size_t kRows>
bool ReadObject(const json& object, const std::string& path, const CFieldRow<Target> (&rows)[kRows],
                Target& target, std::string& error) {
    // Names match exactly and case-sensitively; the first unknown or bad key ends the read, with
    // target already holding the fields read before it. nlohmann::json keeps object keys sorted,
    // so keys are visited, and errors reported, in key order rather than text order.
    if (!object.is_object()) {
        error = Quoted(path) + " must be an object";
        return false;
    }
    for (const auto& item : object.items()) {
        // Top-level keys stay bare; nested ones get the parent's path, as in
        // "bootLoader.bytesPerCommand".
        const std::string key = path.empty() ? item.key() : path + "." + item.key();
        const auto row = std::find_if(
            std::begin(rows), std::end(rows),
            [&](const CFieldRow<Target>& candidate) { return candidate.name == item.key(); });
        if (row == std::end(rows)) {
            error = "unknown key " + Quoted(key);
            return false;
        }
        if (!row->read(item.value(), key, target, error)) {
            return false;
        }
    }
    return true;
}

// Each field lands alone on the default's clock, so {"hours": 9} changes only the hour; ranges
// come only from each field's type, and nothing here ties month, date and day together.
const CFieldRow<CClockFields> kClockRows[] = {
    {"year", &ReadNumberField<&CClockFields::year>},
    {"month", &ReadNumberField<&CClockFields::month>},
    {"date", &ReadNumberField<&CClockFields::date>},
    {"day", &ReadNumberField<&CClockFields::day>},
    {"hours", &ReadNumberField<&CClockFields::hours>},
    {"minutes", &ReadNumberField<&CClockFields::minutes>},
    {"seconds", &ReadNumberField<&CClockFields::seconds>},
};

// Same field-by-field merge for the boot loader; bytesPerCommand and hardwareVersion are
// std::uint8_t, so they take 0 to 255.
const CFieldRow<CBootLoaderProfile> kBootLoaderRows[] = {
    {"bootLoaderStart", &ReadNumberField<&CBootLoaderProfile::bootLoaderStart>},
    {"bootLoaderSize", &ReadNumberField<&CBootLoaderProfile::bootLoaderSize>},
    {"applicationStart", &ReadNumberField<&CBootLoaderProfile::applicationStart>},
    {"applicationSize", &ReadNumberField<&CBootLoaderProfile::applicationSize>},
    {"bootPassword", &ReadNumberField<&CBootLoaderProfile::bootPassword>},
    {"bytesPerCommand", &ReadNumberField<&CBootLoaderProfile::bytesPerCommand>},
    {"hardwareVersion", &ReadNumberField<&CBootLoaderProfile::hardwareVersion>},
    {"reattachDelayMs", &ReadNumberField<&CBootLoaderProfile::reattachDelayMs>},
};

bool ReadCounters(const json& value, const std::string& key, CWardpostProfile& profile,
                  std::string& error) {
    // Read into a local list first, so a bad element or a wrong count leaves the default's
    // counters in place; the count must be exactly kCounterCount, eight, the fixed size of the
    // array.
    std::vector<std::uint32_t> counters;
    if (!ReadNumberList(value, key, counters, error)) {
        return false;
    }
    if (counters.size() != kCounterCount) {
        error = Quoted(key) + " must hold exactly " + std::to_string(kCounterCount) + " numbers";
        return false;
    }
    std::copy(counters.begin(), counters.end(), profile.counters.begin());
    return true;
}

bool ReadParameters(const json& value, const std::string& key, CWardpostProfile& profile,
                    std::string& error) {
    if (!value.is_object()) {
        error = Quoted(key) + " must be an object";
        return false;
    }
    std::map<std::uint32_t, std::uint32_t> parameters;
    // Remembers the first key text seen for each number, so two keys that parse to one parameter,
    // such as "260" and "0260" or "a" and "A", are refused rather than one silently winning.
    std::map<std::uint32_t, std::string> spellings;
    for (const auto& item : value.items()) {
        std::uint32_t number = 0;
        if (!ParseParameterNumber(item.key(), number)) {
            error = Quoted(key) + " key " + Quoted(item.key()) +
                    " is not a parameter number (1 to 8 hexadecimal digits)";
            return false;
        }
        const auto [spelling, added] = spellings.emplace(number, item.key());
        if (!added) {
            error = Quoted(key) + " keys " + Quoted(spelling->second) + " and " +
                    Quoted(item.key()) + " name the same parameter";
            return false;
        }
        // operator[] inserts the entry at 0 before the read; on failure the whole load is
        // abandoned, so that entry is never kept.
        if (!ReadNumber(item.value(), key + "." + item.key(), parameters[number], error)) {
            return false;
        }
    }
    // Replaces the default's parameters whole: parameters the text omits are gone, and an empty
    // object leaves none.
    profile.parameters = std::move(parameters);
    return true;
}

// One entry of "faults" as written, before it is checked as a whole.
struct CFaultEntry {
    std::string on;
    // Used when the entry has no "after"; the reader refuses 0.
    std::uint32_t after = 1;
    std::string fault;
    // The optionals stay empty when their key is absent, so MakeFaultRule can tell an omitted key
    // from a given zero and refuse keys a fault does not take.
    std::optional<std::uint32_t> ms;
    std::optional<std::uint32_t> number;
    std::optional<std::uint8_t> id;
    std::optional<std::vector<std::uint8_t>> bytes;
    bool repeat = false;
    std::string key;  // "faults[i]", for messages
};

template <auto kMember>
bool ReadOptionalNumberField(const json& value, const std::string& key, CFaultEntry& entry,
                             std::string& error) {
    // Takes the type inside the optional, so "id" is range-checked as std::uint8_t and "ms" and
    // "number" as std::uint32_t; the optional is set only after a successful read.
    typename std::remove_reference_t<decltype(entry.*kMember)>::value_type number{};
    if (!ReadNumber(value, key, number, error)) {
        return false;
    }
    entry.*kMember = number;
    return true;
}

template <auto kMember>
bool ReadTextField(const json& value, const std::string& key, CFaultEntry& entry,
                   std::string& error) {
    // Any JSON string passes here, even an empty one; MakeFaultRule then checks "on" against the
    // command table and "fault" against kFaultKinds.
    if (!value.is_string()) {
        error = Quoted(key) + " must be a text";
        return false;
    }
    entry.*kMember = value.get<std::string>();
    return true;
}

const CFieldRow<CFaultEntry> kFaultRows[] = {
    {"on", &ReadTextField<&CFaultEntry::on>},
    {"after",
     [](const json& value, const std::string& key, CFaultEntry& entry, std::string& error) {
         // ReadNumber may already have written its own message; it is replaced so the stated range
         // starts at 1, since 0 is refused too.
         if (!ReadNumber(value, key, entry.after, error) || entry.after == 0) {
             error = Quoted(key) + " must be a whole number from 1 to 4294967295";
             return false;
         }
         return true;
     }},
    {"fault", &ReadTextField<&CFaultEntry::fault>},
    {"ms", &ReadOptionalNumberField<&CFaultEntry::ms>},
    {"number", &ReadOptionalNumberField<&CFaultEntry::number>},
    {"id", &ReadOptionalNumberField<&CFaultEntry::id>},
    {"bytes",
     [](const json& value, const std::string& key, CFaultEntry& entry, std::string& error) {
         // Each element must fit a byte, 0 to 255; an empty list passes here and is refused by
         // MakeFaultRule.
         std::vector<std::uint8_t> bytes;
         if (!ReadNumberList(value, key, bytes, error)) {
             return false;
         }
         entry.bytes = std::move(bytes);
         return true;
     }},
    {"repeat", [](const json& value, const std::string& key, CFaultEntry& entry,
                  std::string& error) { return ReadFlag(value, key, entry.repeat, error); }},
};

// What an answer with another id carries, and the message a device sends
// unasked, unless the entry says otherwise: ids of the command table that
// the tool never sends.
constexpr std::uint8_t kDefaultWrongId = IdByte(EMessageId::NO);
constexpr std::uint8_t kDefaultSpontaneousId = IdByte(EMessageId::CT);
constexpr std::size_t kDefaultSpontaneousLength = 8;  // all zero
// Used by a "garbage" fault only when its entry gives no "bytes".
const std::vector<std::uint8_t> kDefaultGarbage = {0x7f, 0x01, 0x25, 0x00, 0x03, 0x55};

// Which keys a fault takes besides "on", "after", "fault" and "repeat", and
// which of them it needs.
struct CFaultKindRow {
    std::string_view name;
    bool takesMs;
    // needsMs makes "ms" required; that "error-report" needs "number" has no flag here and is
    // checked by name in MakeFaultRule.
    bool needsMs;
    bool takesNumber;
    bool takesId;
    bool takesBytes;
};

// A name missing from this table is refused before FaultOf runs; only "late" and "replug" require
// "ms".
const CFaultKindRow kFaultKinds[] = {
    {"drop", false, false, false, false, false},
    {"late", true, true, false, false, false},
    {"wrong-id", false, false, false, true, false},
    {"bad-check", false, false, false, false, false},
    {"garbage", false, false, false, false, true},
    {"spontaneous", false, false, false, true, false},
    {"error-report", false, false, true, false, false},
    {"unplug", false, false, false, false, false},
    {"replug", true, true, false, false, false},
    {"forget", false, false, false, false, false},
};

CFault FaultOf(const CFaultEntry& entry) {
    // Runs only on entries MakeFaultRule accepted, so the name is one of the ten in kFaultKinds,
    // and "late" and "replug" carry ms; the unguarded *entry.ms relies on that.
    const std::string_view kind = entry.fault;
    if (kind == "drop") {
        return CFault::LoseRequest();
    }
    if (kind == "late") {
        return CFault::AnswerLate(*entry.ms);
    }
    if (kind == "wrong-id") {
        return CFault::AnswerWithId(entry.id.value_or(kDefaultWrongId));
    }
    if (kind == "bad-check") {
        return CFault::CorruptCheckByte();
    }
    if (kind == "garbage") {
        return CFault::SendGarbage(entry.bytes.value_or(kDefaultGarbage));
    }
    if (kind == "spontaneous") {
        return CFault::SpontaneousFirst(entry.id.value_or(kDefaultSpontaneousId),
                                        CPayload(kDefaultSpontaneousLength, 0));
    }
    if (kind == "error-report") {
        // MakeFaultRule requires "number" for this fault, so value_or(0) does not apply on that
        // path; the second argument is always 0.
        return CFault::DeviceErrorReport(entry.number.value_or(0), 0);
    }
    if (kind == "unplug") {
        return CFault::Disconnect();
    }
    if (kind == "forget") {
        return CFault::Forget();
    }
    // Every other name in kFaultKinds has returned above, so only "replug" reaches here.
    return CFault::Replug(*entry.ms);
}

// Checks an entry as a whole: the command it is on, its fault and the keys
// that fault takes.
bool MakeFaultRule(const CFaultEntry& entry, CFaultRule& rule, std::string& error) {
    // Checks run in a fixed order, "on", "fault", keys that do not apply, then required keys, so
    // an entry with several problems reports the first in that order.
    const std::string where = Quoted(entry.key);
    if (entry.on.empty()) {
        error = where + " needs \"on\": a command name such as \"WA\", or \"any\"";
        return false;
    }
    // With "any" no id is set and rule.messageId keeps its CFaultRule value; otherwise the name,
    // such as "WA", must be in the command table.
    if (entry.on != "any") {
        const std::optional<EMessageId> id = LookupCommand(entry.on);
        if (!id) {
            error = where + ": \"on\" names no command: " + Quoted(entry.on);
            return false;
        }
        rule.messageId = IdByte(*id);
    }
    const auto kind =
        std::find_if(std::begin(kFaultKinds), std::end(kFaultKinds),
                     [&](const CFaultKindRow& row) { return row.name == entry.fault; });
    if (kind == std::end(kFaultKinds)) {
        error = where +
                ": \"fault\" must be one of drop, late, wrong-id, bad-check, garbage, "
                "spontaneous, error-report, unplug, replug, forget";
        return false;
    }
    // Pairs each optional key with whether the chosen fault takes it, so one loop refuses, for
    // example, "ms" on "drop".
    const struct {
        bool given;
        bool taken;
        const char* name;
    } extras[] = {{entry.ms.has_value(), kind->takesMs, "ms"},
                  {entry.number.has_value(), kind->takesNumber, "number"},
                  {entry.id.has_value(), kind->takesId, "id"},
                  {entry.bytes.has_value(), kind->takesBytes, "bytes"}};
    for (const auto& extra : extras) {
        if (extra.given && !extra.taken) {
            error = where + ": \"" + extra.name + "\" does not apply to the fault \"" +
                    entry.fault + "\"";
            return false;
        }
    }
    if (kind->needsMs && !entry.ms) {
        error = where + ": the fault \"" + entry.fault + "\" needs \"ms\"";
        return false;
    }
    if (kind->name == "error-report" && !entry.number) {
        error = where + ": the fault \"error-report\" needs \"number\"";
        return false;
    }
    // An empty list is refused rather than falling back to kDefaultGarbage, which only an absent
    // "bytes" selects.
    if (entry.bytes && entry.bytes->empty()) {
        error = where + ": \"bytes\" must not be empty";
        return false;
    }
    // rule is filled only after every check has passed.
    rule.after = entry.after;
    rule.repeat = entry.repeat;
    rule.fault = FaultOf(entry);
    return true;
}

bool ReadFaults(const json& value, const std::string& key, CWardpostProfile& profile,
                std::string& error) {
    if (!value.is_array()) {
        error = Quoted(key) + " must be a list of objects";
        return false;
    }
    // Built in a local vector, so the profile's faults change only when every entry is read and
    // checked, and the list then replaces them whole.
    std::vector<CFaultRule> rules(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        CFaultEntry entry;
        // Set before reading so messages from both ReadObject and MakeFaultRule name "faults[i]".
        entry.key = key + "[" + std::to_string(i) + "]";
        if (!ReadObject(value[i], entry.key, kFaultRows, entry, error) ||
            !MakeFaultRule(entry, rules[i], error)) {
            return false;
        }
    }
    profile.faults = std::move(rules);
    return true;
}

// Plain numbers go through ReadNumberField, "clock" and "bootLoader" merge field by field into the
// default's values, and "counters", "parameters", "events" and "faults" replace the default's
// whole; any key not listed is refused.
const CFieldRow<CWardpostProfile> kProfileRows[] = {
    {"serialNumber",
     [](const json& value, const std::string& key, CWardpostProfile& profile, std::string& error) {
         return ReadDeviceText(value, key, profile.serialNumber, error);
     }},
    {"hardwareVersion", &ReadNumberField<&CWardpostProfile::hardwareVersion>},
    {"softwareVersion", &ReadNumberField<&CWardpostProfile::softwareVersion>},
    {"batteryMillivolts", &ReadNumberField<&CWardpostProfile::batteryMillivolts>},
    {"batteryPercent", &ReadNumberField<&CWardpostProfile::batteryPercent>},
    {"clock",
     [](const json& value, const std::string& key, CWardpostProfile& profile, std::string& error) {
         return ReadObject(value, key, kClockRows, profile.clock, error);
     }},
    {"clockOffsetSeconds", &ReadClockOffset},
    {"counters", &ReadCounters},
    {"parameters", &ReadParameters},
    {"sensorsFitted", &ReadNumberField<&CWardpostProfile::sensorsFitted>},
    {"password",
     [](const json& value, const std::string& key, CWardpostProfile& profile, std::string& error) {
         return ReadDeviceText(value, key, profile.password, error);
     }},
    {"events",
     [](const json& value, const std::string& key, CWardpostProfile& profile, std::string& error) {
         // Written straight into the profile being built; a failed element abandons that copy.
         // Values are kept as packed records, with no check of their fields.
         return ReadNumberList(value, key, profile.events, error);
     }},
    {"bootLoader",
     [](const json& value, const std::string& key, CWardpostProfile& profile, std::string& error) {
         return ReadObject(value, key, kBootLoaderRows, profile.bootLoader, error);
     }},
    {"inBootLoader",
     [](const json& value, const std::string& key, CWardpostProfile& profile, std::string& error) {
         return ReadFlag(value, key, profile.inBootLoader, error);
     }},
    {"faults", &ReadFaults},
};

}  // namespace

bool LoadWardpostProfile(std::string_view jsonText, CWardpostProfile& profile, std::string& error) {
    json document;
    try {
        document = json::parse(jsonText.begin(), jsonText.end());
    } catch (const json::exception& parseError) {
        // Mostly parse_error; a number too large even for a double is out_of_range.
        error = std::string("invalid JSON: ") + parseError.what();
        return false;
    }
    // Arrays, numbers and other non-objects stop here, so ReadObject's own message, which would
    // quote an empty path, never shows for the top level.
    if (!document.is_object()) {
        error = "the profile must be a JSON object";
        return false;
    }
    // Starting from the default device gives every absent key its default value;
    // clockOffsetSeconds and faults stay empty unless the text gives them.
    CWardpostProfile loaded = DefaultWardpostProfile();
    if (!ReadObject(document, "", kProfileRows, loaded, error)) {
        return false;
    }
    // Only a fully read profile is moved into the caller's; on any failure profile is left as it
    // was.
    profile = std::move(loaded);
    return true;
}

}  // namespace tarvik::sim
