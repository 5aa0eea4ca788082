#include "sim/wardpost_profile.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>

namespace tarvik::sim {

namespace {

using nlohmann::json;

std::string Quoted(const std::string& key) {
    return "\"" + key + "\"";
}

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

// Serial number and password: the text's bytes as they are, at most eight.
bool ReadDeviceText(const json& value, const std::string& key, std::string& text,
                    std::string& error) {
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
        number = number << 4 | digit;
    }
    return true;
}

// One field of a JSON object and how to read it into the target.
template <typename Target>
struct CFieldRow {
    std::string_view name;
    bool (*read)(const json& value, const std::string& key, Target& target, std::string& error);
};

template <typename Member>
struct CMemberOf;
template <typename Target, typename Field>
struct CMemberOf<Field Target::*> {
    using TargetType = Target;
};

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
    if (!object.is_object()) {
        error = Quoted(path) + " must be an object";
        return false;
    }
    for (const auto& item : object.items()) {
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

const CFieldRow<CClockFields> kClockRows[] = {
    {"year", &ReadNumberField<&CClockFields::year>},
    {"month", &ReadNumberField<&CClockFields::month>},
    {"date", &ReadNumberField<&CClockFields::date>},
    {"day", &ReadNumberField<&CClockFields::day>},
    {"hours", &ReadNumberField<&CClockFields::hours>},
    {"minutes", &ReadNumberField<&CClockFields::minutes>},
    {"seconds", &ReadNumberField<&CClockFields::seconds>},
};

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
        if (!ReadNumber(item.value(), key + "." + item.key(), parameters[number], error)) {
            return false;
        }
    }
    profile.parameters = std::move(parameters);
    return true;
}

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
    {"counters", &ReadCounters},
    {"parameters", &ReadParameters},
    {"sensorsFitted", &ReadNumberField<&CWardpostProfile::sensorsFitted>},
    {"password",
     [](const json& value, const std::string& key, CWardpostProfile& profile, std::string& error) {
         return ReadDeviceText(value, key, profile.password, error);
     }},
    {"events",
     [](const json& value, const std::string& key, CWardpostProfile& profile, std::string& error) {
         return ReadNumberList(value, key, profile.events, error);
     }},
    {"bootLoader",
     [](const json& value, const std::string& key, CWardpostProfile& profile, std::string& error) {
         return ReadObject(value, key, kBootLoaderRows, profile.bootLoader, error);
     }},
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
    if (!document.is_object()) {
        error = "the profile must be a JSON object";
        return false;
    }
    CWardpostProfile loaded = DefaultWardpostProfile();
    if (!ReadObject(document, "", kProfileRows, loaded, error)) {
        return false;
    }
    profile = std::move(loaded);
    return true;
}

}  // namespace tarvik::sim
