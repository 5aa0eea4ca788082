/*
 * Converts a settings template to and from JSON with two groups: "features", keyed by kFeatureBits
 * names, and "parameters", keyed by kParameterNames names. Writing emits only the slots that are
 * set, and reading leaves every slot the JSON does not name unset. ordered_json keeps the keys in
 * insertion order, so the written text follows the tables' order. Parsing fills a fresh template
 * and copies it to the caller only when the whole document has been read without error.
 */
#include "frontend/settings_template_file.h"

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

#include "files/named_file.h"

namespace tarvik::frontend {
namespace {

using Json = nlohmann::ordered_json;

// A template is a few hundred bytes; anything far larger is not one.
constexpr std::uintmax_t kMaxTemplateBytes = 64 * 1024;

// An exact, case-sensitive match on the name. It serves both tables because both kinds of row have
// a name member.
template <typename Table>
std::optional<std::size_t> IndexOf(const Table& table, const std::string& name) {
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (name == table[i].name) {
            return i;
        }
    }
    return std::nullopt;
}

// Accepts true, false, 0 and 1. Values such as 2, -1 or 1.0 are refused, and the slot is left
// untouched.
bool ReadFeature(const Json& value, std::optional<bool>& feature) {
    if (value.is_boolean()) {
        feature = value.get<bool>();
        return true;
    }
    if (value.is_number_unsigned() && value.get<std::uint64_t>() <= 1) {
        feature = value.get<std::uint64_t>() == 1;
        return true;
    }
    return false;
}

// Refuses negative numbers, fractions and anything above 4294967295, leaving the slot untouched.
bool ReadParameter(const Json& value, std::optional<std::uint32_t>& parameter) {
    if (!value.is_number_unsigned() ||
        value.get<std::uint64_t>() > std::numeric_limits<std::uint32_t>::max()) {
        return false;
    }
    parameter = static_cast<std::uint32_t>(value.get<std::uint64_t>());
    return true;
}

// Reads one group of the template into `slots`, indexed as `table`.
template <typename Table, typename Slots, typename Read>
bool ReadGroup(const Json& group, const char* groupName, const Table& table, Slots& slots,
               Read read, const char* expected, std::string& error) {
    if (!group.is_object()) {
        error = std::string("\"") + groupName + "\" must be an object of settings by name";
        return false;
    }
    for (const auto& [name, value] : group.items()) {
        const std::optional<std::size_t> index = IndexOf(table, name);
        if (!index) {
            // The first letter of the group name picks the word, so only "features" is called a
            // feature; every other group is called a parameter.
            error = std::string("unknown ") + (groupName[0] == 'f' ? "feature" : "parameter") +
                    " \"" + name + "\" in \"" + groupName + "\"";
            return false;
        }
        // Reading stops at the first bad entry, and the error names that entry and shows its JSON
        // as written.
        if (!read(value, slots[*index])) {
            error = "\"" + name + "\" takes " + expected + ", not " + value.dump();
            return false;
        }
    }
    return true;
}

}  // namespace

std::string SettingsTemplateText(const CSettingsTemplate& settings) {
    Json features = Json::object();
    for (std::size_t i = 0; i < kFeatureBits.size(); ++i) {
        if (settings.features[i]) {
            features[kFeatureBits[i].name] = *settings.features[i];
        }
    }
    Json parameters = Json::object();
    for (std::size_t i = 0; i < kParameterNames.size(); ++i) {
        if (settings.parameters[i]) {
            parameters[kParameterNames[i].name] = *settings.parameters[i];
        }
    }
    // Groups with nothing set are still written as {}. The text is indented by 2 and ends with a
    // newline.
    return Json{{"features", features}, {"parameters", parameters}}.dump(2) + "\n";
}

bool ParseSettingsTemplate(const std::string& text, CSettingsTemplate& settings,
                           std::string& error) {
    // With exceptions off, malformed text yields a discarded value instead of throwing.
    const Json document = Json::parse(text, nullptr, false);
    if (document.is_discarded()) {
        error = "not valid JSON";
        return false;
    }
    if (!document.is_object()) {
        error = "a settings template is a JSON object with \"features\" and \"parameters\"";
        return false;
    }
    CSettingsTemplate read;
    // A document missing either group is accepted with that group unset, so "{}" gives an empty
    // template. Any other key fails the whole parse.
    for (const auto& [key, group] : document.items()) {
        bool ok = false;
        if (key == "features") {
            ok = ReadGroup(group, "features", kFeatureBits, read.features, ReadFeature,
                           "true or false", error);
        } else if (key == "parameters") {
            ok = ReadGroup(group, "parameters", kParameterNames, read.parameters, ReadParameter,
                           "a whole number from 0 to 4294967295", error);
        } else {
            error = "unknown key \"" + key + "\": a template has \"features\" and \"parameters\"";
        }
        if (!ok) {
            return false;
        }
    }
    // Assigned only after every group was read, so on failure the caller's template keeps its
    // previous contents.
    settings = read;
    return true;
}

bool ReadSettingsTemplateFile(const std::string& path, CSettingsTemplate& settings,
                              std::string& error) {
    std::string text;
    if (!ReadNamedFile(path, "settings template", kMaxTemplateBytes, text, error)) {
        return false;
    }
    if (!ParseSettingsTemplate(text, settings, error)) {
        // Only parse errors get the path added in front; errors from ReadNamedFile are returned as
        // it wrote them.
        error = path + ": " + error;
        return false;
    }
    return true;
}

}  // namespace tarvik::frontend
