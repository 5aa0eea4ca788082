/*
 * Gives each device command a pair of functions, bundled in the exported CommandArguments tables.
 * One declares the command's arguments on its CLI11 subcommand; the other runs after parsing and
 * turns what was typed into the checked fields of the CommandPlan. Many options are kept as raw
 * text through AddTextOption, so that the check can refuse a bad value with its own message. Each
 * check reports a refusal as text in `error` and returns false. The file, folder and template
 * checks also run here, before the device is opened. The plan is captured by reference in CLI11's
 * bindings and callbacks, so it must outlive the parse.
 */
#include "device_command_options.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iterator>
#include <optional>
#include <regex>

#include "app/value_checks.h"
#include "cli_options.h"
#include "device/device_clock.h"
#include "device/feature_settings.h"
#include "files/file_error_lines.h"
#include "files/named_file.h"
#include "files/writable_folder.h"
#include "frontend/local_time.h"
#include "frontend/secret_file.h"
#include "frontend/settings_template_file.h"
#include "modification/modification_sequence.h"
#include "update/magic_number.h"
#include "update/update_image.h"
#include "whole_file.h"

namespace tarvik::cli {

// Decimal digits only, no sign or spaces; leading zeros pass ("007" gives 7). Ten digits at most
// keep std::stoull from overflowing.
std::optional<std::uint32_t> ParseUnsigned(const std::string& text) {
    if (text.empty() || text.size() > 10 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    const unsigned long long value = std::stoull(text);
    // Ten digits can still exceed 32 bits: "4294967295" passes, "4294967296" is refused.
    if (value > 0xFFFFFFFFull) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

namespace {

// An option whose value is kept as typed, to be checked once all are read.
void AddTextOption(CLI::App& command, CommandPlan& plan, const std::string& name,
                   const std::string& valueName, const std::string& description) {
    // The value is stored under the option's name as registered, such as "--magic", which the
    // checks look up; `name` is captured by value, `plan` by reference.
    command
        .add_option_function<std::string>(
            name, [&plan, name](const std::string& value) { plan.optionTexts[name] = value; },
            description)
        ->type_name(valueName);
}

// For commands that take no arguments of their own: nothing to declare and nothing that can fail.
void DefineNothing(CLI::App&, CommandPlan&) {}

bool CheckNothing(const CLI::App&, CommandPlan&, std::string&) {
    return true;
}

// "now", or "YYYY-MM-DD HH:MM:SS" as one argument or two.
// Reading back what was written costs a login readout.
void AddNoVerify(CLI::App& command, CommandPlan& plan) {
    // The plan's verify stays true unless this flag appears.
    command.add_flag_callback(
        "--no-verify", [&plan] { plan.verify = false; },
        "do not read back what was written (by a login readout, as a technician would "
        "check it) and compare");
}

void DefineClock(CLI::App& command, CommandPlan& plan) {
    // Up to two words, so the date and the time may be typed unquoted; CheckClock joins them with
    // one space.
    command.add_option("TIME", plan.words, "now (the default) or YYYY-MM-DD HH:MM:SS")
        ->expected(0, 2);
    AddNoVerify(command, plan);
}

// "YYYY-MM-DD HH:MM:SS", each field of digits only; the day, month, hour,
// minutes and seconds may have one digit or two.
std::optional<std::tm> ParseClock(const std::string& text) {
    // Only the shape is checked here; a month of 13 matches and is left to ClockProblem.
    static const std::regex kForm(R"((\d{4})-(\d{1,2})-(\d{1,2}) (\d{1,2}):(\d{1,2}):(\d{1,2}))");
    std::smatch parts;
    if (!std::regex_match(text, parts, kForm)) {
        return std::nullopt;
    }
    // At most four digits per field, so std::stoi cannot fail.
    const auto field = [&parts](std::size_t i) { return std::stoi(parts[i].str()); };
    // Zeroed first, so the fields not set here, such as tm_isdst, are 0.
    std::tm clock{};
    clock.tm_year = field(1) - 1900;
    clock.tm_mon = field(2) - 1;
    clock.tm_mday = field(3);
    clock.tm_hour = field(4);
    clock.tm_min = field(5);
    clock.tm_sec = field(6);
    return clock;
}

// Why the device cannot take `clock`, in the window's words where the window
// has some; empty when it can.
std::string ClockProblem(const std::tm& clock) {
    // The window offers these years only.
    if (clock.tm_year + 1900 < kFirstClockYear || clock.tm_year + 1900 > kLastClockYear) {
        // The year is compared as typed, tm_year plus 1900.
        return "the device's clock takes the years " + std::to_string(kFirstClockYear) + " to " +
               std::to_string(kLastClockYear);
    }
    // The window's lists offer no other month, day or hour.
    if (clock.tm_mon < 0 || clock.tm_mon > 11) {
        return "the month is 1 to 12";
    }
    // Only the lower bound is checked here; the regex allows up to 99, and what follows is left to
    // ClockRefusal on the converted clock.
    if (clock.tm_mday < 1) {
        return "the day of the month is 1 to 31";
    }
    if (clock.tm_hour > 23) {
        return "the hour is 0 to 23";
    }
    return ClockRefusal(ClockFromLocalTime(clock));
}

// An invalid time of any kind is a usage error: nothing is sent for it.
bool CheckClock(const CLI::App&, CommandPlan& plan, std::string& error) {
    const std::vector<std::string>& args = plan.words;
    std::optional<std::tm> clock;
    std::string text;
    // No argument or the single word "now" takes the local time, which goes through the same
    // checks.
    if (args.empty() || (args.size() == 1 && args[0] == "now")) {
        clock = frontend::LocalTimeNow();
    } else {
        for (const std::string& arg : args) {
            // Words are joined with one space, so two words give the same text as one quoted
            // argument.
            text += (text.empty() ? "" : " ") + arg;
        }
        clock = ParseClock(text);
    }
    if (!clock) {
        error = "the clock is \"now\" or \"YYYY-MM-DD HH:MM:SS\", not \"" + text + "\"";
        return false;
    }
    // `error` is overwritten with ClockProblem's text; empty means the clock is accepted.
    error = ClockProblem(*clock);
    if (!error.empty()) {
        return false;
    }
    plan.clock = clock;
    return true;
}

std::string KebabCase(const std::string& camel) {
    std::string kebab;
    // Each capital becomes a dash and its lower case, so "keyBlink" gives "key-blink"; other
    // characters are kept.
    for (char c : camel) {
        if (std::isupper(static_cast<unsigned char>(c))) {
            kebab += '-';
            kebab += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else {
            kebab += c;
        }
    }
    return kebab;
}

// The numeric settings of the Features group, by option.
struct NumberOption {
    const char* option;
    // A member pointer, so the check records which setting to change without a switch on the
    // option.
    std::uint32_t CDeviceParameters::*setting;
    // Counted on the text as typed, leading zeros included.
    std::size_t maxDigits;  // as many as the window's edit takes; 0: any number
    const char* description;
};
// Only the form of a number and its digit count are checked in this file; the ranges in the texts
// are not.
constexpr NumberOption kNumberOptions[] = {
    {"--pulse-width", &CDeviceParameters::pulseWidth, kPulseWidthMaxDigits,
     "OUT 2 pulse width in ms, 500 to 10000"},
    {"--sensor-blink-count", &CDeviceParameters::sensorBlinkCount, 0,
     "sensor blink count, 1 to 10"},
    {"--sensor-pause", &CDeviceParameters::sensorPause, 0, "sensor pause in ms, 100 to 10000"},
    {"--key-blink-count", &CDeviceParameters::keyBlinkCount, 0, "key blink count, 1 to 10"},
    {"--key-blink-pause", &CDeviceParameters::keyBlinkPause, 0, "key pause in ms, 100 to 10000"},
};

void DefineFeatures(CLI::App& command, CommandPlan& plan) {
    AddNoVerify(command, plan);
    for (const NumberOption& number : kNumberOptions) {
        AddTextOption(command, plan, number.option, "N", number.description);
    }
    // One on|off option per entry of kFeatureBits, named from its name in kebab case.
    for (const FeatureBit& bit : kFeatureBits) {
        AddTextOption(command, plan, "--" + KebabCase(bit.name), "on|off",
                      "switch the feature " + KebabCase(bit.name) + " on or off");
    }
}

bool CheckFeatures(const CLI::App& command, CommandPlan& plan, std::string& error) {
    // Features are switched in the order they were given: a rule of one box
    // may change another.
    for (const CLI::Option* given : command.parse_order()) {
        const std::string option = given->get_name();
        const auto typed = plan.optionTexts.find(option);
        if (typed == plan.optionTexts.end()) {
            continue;  // --no-verify: no setting of the device
        }
        const std::string& value = typed->second;
        const auto number = std::find_if(std::begin(kNumberOptions), std::end(kNumberOptions),
                                         [&](const NumberOption& n) { return option == n.option; });
        if (number != std::end(kNumberOptions)) {
            const auto parsed = ParseUnsigned(value);
            if (!parsed) {
                error = option + " takes a whole number, not \"" + value + "\"";
                return false;
            }
            // With maxDigits 5, "000500" is refused for its six characters, though its value is
            // 500.
            if (number->maxDigits != 0 && value.size() > number->maxDigits) {
                error = option + " takes at most " + std::to_string(number->maxDigits) + " digits";
                return false;
            }
            // Numbers are recorded in the order given, each with the setting it changes.
            plan.numbers.emplace_back(number->setting, *parsed);
            continue;
        }
        // Every text option of this command that is not a number was made from kFeatureBits, so
        // this search finds its entry.
        const auto feature = std::find_if(
            kFeatureBits.begin(), kFeatureBits.end(),
            [&](const FeatureBit& bit) { return option == "--" + KebabCase(bit.name); });
        // Only lower case "on" and "off" are taken.
        if (value != "on" && value != "off") {
            error = option + " takes on or off, not \"" + value + "\"";
            return false;
        }
        // The feature and whether it is switched on, in the order given.
        plan.features.emplace_back(feature->feature, value == "on");
    }
    return true;
}

void DefinePassword(CLI::App& command, CommandPlan& plan) {
    command
        .add_option("NEW", plan.words,
                    "the new device password, 5 to 8 characters; visible to every user of the "
                    "machine, so prefer --new-password-file, TARVIK_NEW_PASSWORD or the prompt")
        ->expected(0, 1);
    command
        .add_option("--new-password-file", plan.newPasswordFile,
                    "read the new password from the first line of FILE, a regular file of at "
                    "most " +
                        SizeText(frontend::kMaxSecretFileBytes) + " that only you may read")
        ->type_name("FILE");
}

bool CheckPassword(const CLI::App&, CommandPlan& plan, std::string& error) {
    // A NEW argument wins; the file and TARVIK_NEW_PASSWORD are then not read.
    if (!plan.words.empty()) {
        plan.answers.newPassword = plan.words.front();
        return true;
    }
    // If neither is given, newPassword stays unset, and the change-password dialog then prompts or
    // refuses.
    return ReadSecret(plan.newPasswordFile, "new password file", "TARVIK_NEW_PASSWORD",
                      plan.answers.newPassword, error, plan.warnings);
}

void DefineReadout(CLI::App& command, CommandPlan& plan) {
    command.add_option("--dir", plan.readoutDirectory, "create the readout file in DIR")
        ->type_name("DIR");
    command.add_flag("--clear", plan.clearAfterReadout,
                     "then clear the events and the counters (asks: give --yes)");
}

// The folder is checked before the login, so that a readout never starts
// that would have nowhere to go.
bool CheckReadout(const CLI::App&, CommandPlan& plan, std::string& error) {
    // CheckWritableFolder judges the typed --dir, empty when the option is absent.
    return CheckWritableFolder(plan.readoutDirectory, error);
}

void DefineModify(CLI::App& command, CommandPlan& plan) {
    command
        .add_option("FILE", plan.words,
                    "the modification file (.mod), a regular file of at most " +
                        SizeText(kMaxModificationFileBytes))
        ->required()
        ->expected(1);
    command.add_flag("--check", plan.checkOnly,
                     "only report each line the device would refuse; nothing is sent");
}

bool CheckModify(const CLI::App&, CommandPlan& plan, std::string&) {
    // Only the path is recorded here; it reaches the session through ChooseModificationFile. FILE
    // is required with one value, so front() has an element.
    plan.answers.modificationFile = plan.words.front();
    return true;
}

void DefineUpdate(CLI::App& command, CommandPlan& plan) {
    command
        .add_option("FILE", plan.words,
                    "the update image (.bup), a regular file of at most " +
                        SizeText(kMaxUpdateImageFileBytes))
        ->required()
        ->expected(1);
    // Kept as text, so that CheckUpdate can refuse both a missing and a malformed value with its
    // own message.
    AddTextOption(command, plan, "--boot-password", "N",
                  "the boot loader's password, 0 to 2147483647");
    AddTextOption(command, plan, "--magic", "N",
                  "the image's magic number, 0 to 2147483647, decimal or 0x hexadecimal");
    command.add_flag("--in-boot-loader", plan.updateInBootLoader,
                     "the device waits in its boot loader, left there by an update that did not "
                     "complete: no login, which it would not answer");
}

bool CheckUpdate(const CLI::App&, CommandPlan& plan, std::string& error) {
    CUpdateDialogValues values;
    values.m_updateFileName = plan.words.front();
    // Both options are required; either one missing gives the same message.
    for (const char* option : {"--boot-password", "--magic"}) {
        const auto typed = plan.optionTexts.find(option);
        if (typed == plan.optionTexts.end()) {
            error = "update needs FILE.bup --boot-password N --magic N";
            return false;
        }
        const bool magic = std::string(option) == "--magic";
        // The update dialog takes 0 to 2147483647; the magic number also as
        // make-bup.sh prints it, in hexadecimal.
        const auto value = magic ? ParseMagicNumber(typed->second) : ParseUnsigned(typed->second);
        // The bound 0x7FFFFFFF is 2147483647, so the cast to std::int32_t keeps the value.
        if (!value || *value > 0x7FFFFFFFu) {
            error = std::string(option) + " takes a number from 0 to 2147483647" +
                    (magic ? ", decimal or 0x hexadecimal" : "");
            return false;
        }
        (magic ? values.m_magicNumber : values.m_bootLoaderPassword) =
            static_cast<std::int32_t>(*value);
    }
    // Only a complete set of values reaches the update dialog's answers.
    plan.answers.update = values;
    return true;
}

void DefineSend(CLI::App& command, CommandPlan& plan) {
    // Each argument is one command text: quoting keeps "PR 260" one text.
    command.add_option("TEXT", plan.words, "command texts, e.g. \"PR 260\"");
}

bool CheckSend(const CLI::App&, CommandPlan& plan, std::string& error) {
    // No text at all is a usage error, caught before the device is opened.
    if (plan.words.empty()) {
        error = "send needs at least one command text, e.g. tarvik-cli send \"PR 260\"";
        return false;
    }
    // Kept in the order typed.
    plan.texts.assign(plan.words.begin(), plan.words.end());
    return true;
}

void AddTemplateFile(CLI::App& command, CommandPlan& plan, const std::string& description) {
    // Required with one value, so the checks may take words.front().
    command.add_option("FILE", plan.words, description)->required()->expected(1);
}

void DefineSaveTemplate(CLI::App& command, CommandPlan& plan) {
    AddTemplateFile(command, plan, "the settings template to make");
    command.add_flag("--force", plan.replaceFile, "replace FILE when it exists");
}

// Before the login: a template that could not be made is not worth one.
bool CheckSaveTemplate(const CLI::App&, CommandPlan& plan, std::string& error) {
    plan.templateFile = plan.words.front();
    // The --force flag is passed on, as it decides whether an existing file may be replaced.
    return CheckFileMayBeMade(plan.templateFile, plan.replaceFile, error);
}

void DefineSnapshot(CLI::App& command, CommandPlan& plan) {
    CLI::Option* events =
        command.add_flag("--events", plan.snapshotEvents,
                         "read the event memory out into the profile too, clearing nothing, and "
                         "keep the readout file as readout does (without it the profile's event "
                         "memory is empty)");
    // needs() makes CLI11 refuse --dir without --events, and --force without --out, as a usage
    // error.
    command
        .add_option("--dir", plan.readoutDirectory, "with --events: create the readout file in DIR")
        ->type_name("DIR")
        ->needs(events);
    CLI::Option* out =
        command
            .add_option("--out", plan.profileFile,
                        "write the profile to FILE, a new file written whole or not at all "
                        "(without it: standard output)")
            ->type_name("FILE");
    command.add_flag("--force", plan.replaceFile, "replace FILE when it exists")->needs(out);
    command.add_flag("--include-password", plan.includePassword,
                     "put the device's password, which the login reads, into the profile; "
                     "without this the profile has none (and loads with the default device's). "
                     "Without --out, standard output then holds the password");
}

// Before the login: a profile that could not be kept is not worth one.
bool CheckSnapshot(const CLI::App&, CommandPlan& plan, std::string& error) {
    // The folder is checked only with --events and the file only with --out; && stops at the first
    // refusal, so its text stays in `error`.
    return (!plan.snapshotEvents || CheckWritableFolder(plan.readoutDirectory, error)) &&
           (plan.profileFile.empty() ||
            CheckFileMayBeMade(plan.profileFile, plan.replaceFile, error));
}

void DefineTemplate(CLI::App& command, CommandPlan& plan) {
    AddTemplateFile(command, plan,
                    "the settings template: JSON, {\"features\": {NAME: true|false}, "
                    "\"parameters\": {NAME: N}}, naming only what it fixes");
}

// The template is read before the login: one that cannot be read touches no device.
bool CheckTemplate(const CLI::App&, CommandPlan& plan, std::string& error) {
    plan.templateFile = plan.words.front();
    CSettingsTemplate settings;
    // On failure `error` holds the reader's text and no template is kept.
    if (!frontend::ReadSettingsTemplateFile(plan.templateFile, settings, error)) {
        return false;
    }
    plan.settingsTemplate = settings;
    return true;
}

void DefineApplyTemplate(CLI::App& command, CommandPlan& plan) {
    // The template argument plus --no-verify; the check is CheckTemplate, as for the other
    // template commands.
    DefineTemplate(command, plan);
    AddNoVerify(command, plan);
}

}  // namespace

// Exported pairs of a define and a check function; kTemplateArguments offers no --no-verify, and
// kApplyTemplateArguments adds it.
const CommandArguments kNoArguments = {DefineNothing, CheckNothing};
const CommandArguments kClockArguments = {DefineClock, CheckClock};
const CommandArguments kFeatureArguments = {DefineFeatures, CheckFeatures};
const CommandArguments kPasswordArguments = {DefinePassword, CheckPassword};
const CommandArguments kReadoutArguments = {DefineReadout, CheckReadout};
const CommandArguments kModifyArguments = {DefineModify, CheckModify};
const CommandArguments kUpdateArguments = {DefineUpdate, CheckUpdate};
const CommandArguments kSendArguments = {DefineSend, CheckSend};
const CommandArguments kSaveTemplateArguments = {DefineSaveTemplate, CheckSaveTemplate};
const CommandArguments kTemplateArguments = {DefineTemplate, CheckTemplate};
const CommandArguments kApplyTemplateArguments = {DefineApplyTemplate, CheckTemplate};
const CommandArguments kSnapshotArguments = {DefineSnapshot, CheckSnapshot};

}  // namespace tarvik::cli
