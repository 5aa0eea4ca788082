#include "device_commands.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <deque>
#include <fstream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "app/field_bindings.h"
#include "device/feature_word.h"
#include "device_session.h"
#include "exit_status.h"
#include "frontend/platforms.h"
#include "json_report.h"

namespace tarvik::cli {
namespace {

// What a command's own arguments ask for, read before anything is opened so
// that a usage error never touches the device.
struct CommandPlan {
    ConsoleAnswers answers;
    std::vector<std::pair<std::string, ControlValue>> controls;  // typed into the window
    std::vector<std::pair<std::string, int>> boxes;              // check boxes clicked to a state
    std::optional<std::tm> clock;                                // the clock to set
    std::string readoutDirectory;
    std::deque<std::string> texts;  // commands for "send"
    std::ostream* out = nullptr;    // where "send" prints the answers
};

using Prepare = bool (*)(const std::vector<std::string>& args, CommandPlan& plan,
                         std::string& error);
using Execute = bool (*)(CDeviceSession& device, CommandPlan& plan);

struct DeviceCommand {
    const char* name;
    Prepare prepare;
    Execute execute;
    bool printsFields;  // shows the device's fields when done
};

bool NoArguments(const std::vector<std::string>& args, CommandPlan&, std::string& error) {
    if (!args.empty()) {
        error = "unexpected argument \"" + args.front() + "\"";
        return false;
    }
    return true;
}

std::optional<std::uint32_t> ParseUnsigned(const std::string& text) {
    if (text.empty() || text.size() > 10 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    const unsigned long long value = std::stoull(text);
    if (value > 0xFFFFFFFFull) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

// The session runs one command; its result is whether the sequence it
// started did all it was meant to.
template <typename Command>
bool RunAfterLogin(CDeviceSession& device, Command command) {
    if (!device.LogIn()) {
        return false;
    }
    const CSequenceEngine& engine = device.Session().Engine();
    const std::uint32_t started = engine.SequencesStarted();
    command(device.Session());
    // A command refused before its sequence started did nothing.
    return device.WaitWhileBusy() && engine.SequencesStarted() != started && engine.Succeeded();
}

bool Info(CDeviceSession& device, CommandPlan&) {
    return device.LogIn();
}

bool Counters(CDeviceSession& device, CommandPlan&) {
    return RunAfterLogin(device, [](CTarvikSession& s) { s.ReadCounters(); });
}

bool ClearCounters(CDeviceSession& device, CommandPlan&) {
    return RunAfterLogin(device, [](CTarvikSession& s) { s.ClearCounters(); });
}

bool ClearEvents(CDeviceSession& device, CommandPlan&) {
    return RunAfterLogin(device, [](CTarvikSession& s) { s.ClearEvents(); });
}

// "now", or "YYYY-MM-DD HH:MM:SS" as one argument or two.
bool PrepareClock(const std::vector<std::string>& args, CommandPlan& plan, std::string& error) {
    std::tm clock{};
    if (args.empty() || (args.size() == 1 && args[0] == "now")) {
        const std::time_t now = std::time(nullptr);
        localtime_r(&now, &clock);
    } else {
        std::string text;
        for (const std::string& arg : args) {
            text += (text.empty() ? "" : " ") + arg;
        }
        std::istringstream in(text);
        char rest = 0;
        in >> std::get_time(&clock, "%Y-%m-%d %H:%M:%S");
        if (in.fail() || (in >> rest)) {
            error = "the clock is \"now\" or \"YYYY-MM-DD HH:MM:SS\", not \"" + text + "\"";
            return false;
        }
    }
    // The window offers the years 2010 to 2040 only.
    if (clock.tm_year + 1900 < 2010 || clock.tm_year + 1900 > 2040) {
        error = "the device's clock takes the years 2010 to 2040";
        return false;
    }
    plan.clock = clock;
    return true;
}

bool SetClock(CDeviceSession& device, CommandPlan& plan) {
    CConsoleHost& host = device.Host();
    const std::tm& clock = *plan.clock;
    return RunAfterLogin(device, [&](CTarvikSession& s) {
        char two[3];
        host.SetControl("yearIndex", clock.tm_year + 1900 - 2010);
        host.SetControl("monthIndex", clock.tm_mon);
        host.SetControl("dayIndex", clock.tm_mday - 1);
        host.SetControl("hourIndex", clock.tm_hour);
        std::snprintf(two, sizeof two, "%02d", clock.tm_min);
        host.SetControl("minutes", std::string(two));
        std::snprintf(two, sizeof two, "%02d", clock.tm_sec);
        host.SetControl("seconds", std::string(two));
        s.SetClock();
    });
}

std::string KebabCase(const std::string& camel) {
    std::string kebab;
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
    const char* field;
};
constexpr NumberOption kNumberOptions[] = {
    {"--pulse-width", "out2PulseWidth"},    {"--sensor-blink-count", "sensorBlinkCount"},
    {"--sensor-pause", "sensorPause"},      {"--key-blink-count", "keyBlinkCount"},
    {"--key-blink-pause", "keyBlinkPause"},
};

bool PrepareFeatures(const std::vector<std::string>& args, CommandPlan& plan, std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& option = args[i];
        if (i + 1 >= args.size()) {
            error = "unknown option or missing value: \"" + option + "\"";
            return false;
        }
        const std::string& value = args[++i];
        const auto number = std::find_if(std::begin(kNumberOptions), std::end(kNumberOptions),
                                         [&](const NumberOption& n) { return option == n.option; });
        if (number != std::end(kNumberOptions)) {
            const auto parsed = ParseUnsigned(value);
            if (!parsed) {
                error = option + " takes a whole number, not \"" + value + "\"";
                return false;
            }
            const FieldBinding& binding = *FindBinding(number->field);
            if (std::holds_alternative<std::string CDeviceFields::*>(binding.field)) {
                // A text edit takes only so many characters.
                if (value.size() > binding.maxChars) {
                    error =
                        option + " takes at most " + std::to_string(binding.maxChars) + " digits";
                    return false;
                }
                plan.controls.emplace_back(number->field, value);
            } else {
                plan.controls.emplace_back(number->field, *parsed);
            }
            continue;
        }
        const auto feature = std::find_if(
            kFeatureBits.begin(), kFeatureBits.end(),
            [&](const FeatureBit& bit) { return option == "--" + KebabCase(bit.name); });
        if (feature == kFeatureBits.end()) {
            error = "unknown option \"" + option + "\"";
            return false;
        }
        if (value != "on" && value != "off") {
            error = option + " takes on or off, not \"" + value + "\"";
            return false;
        }
        plan.boxes.emplace_back(feature->name, value == "on" ? 1 : 0);
    }
    return true;
}

// The boxes whose clicks carry rules of their own.
struct Interlock {
    const char* field;
    void (CTarvikSession::*onClick)();
};
constexpr Interlock kInterlocks[] = {
    {"radarAndInfrared", &CTarvikSession::OnRadarAndInfraredClicked},
    {"beaconSensor", &CTarvikSession::OnBeaconSensorClicked},
    {"beaconAlwaysOn", &CTarvikSession::OnBeaconAlwaysOnClicked},
    {"radarSensor", &CTarvikSession::OnRadarSensorClicked},
    {"infraredSensor", &CTarvikSession::OnInfraredSensorClicked},
};

bool SetFeatures(CDeviceSession& device, CommandPlan& plan) {
    CConsoleHost& host = device.Host();
    return RunAfterLogin(device, [&](CTarvikSession& s) {
        for (const auto& [field, value] : plan.controls) {
            host.SetControl(field, value);
        }
        for (const auto& box : plan.boxes) {
            const std::string& field = box.first;
            if (std::get<int>(host.Control(field)) == box.second) {
                continue;
            }
            // A changed box is clicked, with whatever rule the click carries.
            host.SetControl(field, box.second);
            const auto rule = std::find_if(std::begin(kInterlocks), std::end(kInterlocks),
                                           [&](const Interlock& i) { return field == i.field; });
            if (rule != std::end(kInterlocks)) {
                (s.*rule->onClick)();
            }
        }
        s.SetFeatures();
    });
}

bool PreparePassword(const std::vector<std::string>& args, CommandPlan& plan, std::string& error) {
    if (args.size() != 1) {
        error = "password takes the new password as its one argument";
        return false;
    }
    plan.answers.newPassword = args[0];
    return true;
}

bool ChangePassword(CDeviceSession& device, CommandPlan&) {
    return RunAfterLogin(device, [](CTarvikSession& s) { s.ChangePassword(); });
}

bool PrepareReadout(const std::vector<std::string>& args, CommandPlan& plan, std::string& error) {
    if (args.empty()) {
        return true;
    }
    if (args.size() == 2 && args[0] == "--dir") {
        plan.readoutDirectory = args[1];
        return true;
    }
    error = "readout takes only --dir DIR";
    return false;
}

bool Readout(CDeviceSession& device, CommandPlan& plan) {
    device.Session().Readout().m_readoutDirectory = plan.readoutDirectory;
    // Only a readout that reached the device's last record counts.
    return RunAfterLogin(device, [](CTarvikSession& s) { s.ReadEvents(); }) &&
           device.Session().Fields().m_eventsRead;
}

bool PrepareModify(const std::vector<std::string>& args, CommandPlan& plan, std::string& error) {
    if (args.size() != 1) {
        error = "modify takes the modification file as its one argument";
        return false;
    }
    plan.answers.modificationFile = args[0];
    return true;
}

bool Modify(CDeviceSession& device, CommandPlan&) {
    return RunAfterLogin(device, [](CTarvikSession& s) { s.Modify(); });
}

bool PrepareUpdate(const std::vector<std::string>& args, CommandPlan& plan, std::string& error) {
    CUpdateDialogValues values;
    std::optional<std::uint32_t> bootPassword;
    std::optional<std::uint32_t> magic;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if ((args[i] == "--boot-password" || args[i] == "--magic") && i + 1 < args.size()) {
            const auto value = ParseUnsigned(args[i + 1]);
            // The update dialog takes 0 to 2147483647.
            if (!value || *value > 0x7FFFFFFFu) {
                error = args[i] + " takes a number from 0 to 2147483647";
                return false;
            }
            (args[i] == "--magic" ? magic : bootPassword) = value;
            ++i;
        } else if (values.m_updateFileName.empty() && args[i].rfind("--", 0) != 0) {
            values.m_updateFileName = args[i];
        } else {
            error = "unexpected argument \"" + args[i] + "\"";
            return false;
        }
    }
    if (values.m_updateFileName.empty() || !bootPassword || !magic) {
        error = "update needs FILE.bup --boot-password N --magic N";
        return false;
    }
    values.m_bootLoaderPassword = static_cast<std::int32_t>(*bootPassword);
    values.m_magicNumber = static_cast<std::int32_t>(*magic);
    plan.answers.update = values;
    return true;
}

bool Update(CDeviceSession& device, CommandPlan&) {
    // The transfer steps are skipped while the device's software version is
    // unknown, so the login readout comes first.
    return RunAfterLogin(device, [](CTarvikSession& s) { s.Update(); });
}

bool PrepareSend(const std::vector<std::string>& args, CommandPlan& plan, std::string& error) {
    if (args.empty()) {
        error = "send needs at least one command text, e.g. tarvik-cli send \"PR 260\"";
        return false;
    }
    plan.texts.assign(args.begin(), args.end());
    return true;
}

// One step, sent again for each command text, each answer printed.
CSequence ConsoleSendSteps(std::deque<std::string>& texts, std::ostream& out) {
    CommandBuilder build = [&texts](CStepContext&, std::string& commandText) {
        commandText = texts.front();
        return true;
    };
    ResponseHandler print = [&texts, &out](CStepContext& context, const CTstMsg&,
                                           const std::string& text) {
        out << text << '\n';
        texts.pop_front();
        if (!texts.empty()) {
            context.RepeatCurrentStep();
        }
        return true;
    };
    CSequence steps;
    steps.push_back({false, 0, "", 4000, std::move(build), std::move(print)});
    steps.push_back({true, 0, "", 0, {}, {}});
    return steps;
}

bool Send(CDeviceSession& device, CommandPlan& plan) {
    device.Session().Engine().StartSteps(ConsoleSendSteps(plan.texts, *plan.out));
    return device.WaitWhileBusy() && device.Session().Engine().Succeeded();
}

const DeviceCommand kDeviceCommands[] = {
    {"info", NoArguments, Info, true},
    {"counters", NoArguments, Counters, true},
    {"clear-counters", NoArguments, ClearCounters, false},
    {"set-clock", PrepareClock, SetClock, false},
    {"set-features", PrepareFeatures, SetFeatures, false},
    {"password", PreparePassword, ChangePassword, false},
    {"readout", PrepareReadout, Readout, false},
    {"clear-events", NoArguments, ClearEvents, false},
    {"modify", PrepareModify, Modify, false},
    {"update", PrepareUpdate, Update, false},
    {"send", PrepareSend, Send, false},
};

const DeviceCommand* FindDeviceCommand(const std::string& name) {
    const auto row = std::find_if(std::begin(kDeviceCommands), std::end(kDeviceCommands),
                                  [&](const DeviceCommand& c) { return name == c.name; });
    return row == std::end(kDeviceCommands) ? nullptr : &*row;
}

void PrintFields(const std::string& json, std::ostream& out) {
    const auto report = nlohmann::ordered_json::parse(json);
    for (const auto& [key, value] : report.items()) {
        if (key != "messages" && key != "ok") {
            out << key << ": " << (value.is_string() ? value.get<std::string>() : value.dump())
                << '\n';
        }
    }
}

int ListDevices(const CommandLine& line, std::ostream& out, std::ostream& err) {
    std::string error;
    auto platform = frontend::CreatePlatform(line.options, error);
    if (!platform) {
        err << error << '\n';
        return kExitFailed;
    }
    const int vendor = line.options.vendorId.value_or(CSettings{}.usbVendorId);
    int found = 0;
    for (const HidDeviceInfo& device : platform->EnumerateDevices()) {
        if (device.vendorId == vendor) {
            char ids[32];
            std::snprintf(ids, sizeof ids, "%04x:%04x", device.vendorId, device.productId);
            out << device.path << '\t' << ids << '\n';
            ++found;
        }
    }
    if (found == 0) {
        char id[8];
        std::snprintf(id, sizeof id, "%04x", vendor);
        err << "No device of vendor " << id << " found.\n";
        return kExitFailed;
    }
    return kExitOk;
}

}  // namespace

const char* const kDeviceCommandsHelp =
    "Device commands (each logs in first, as the window requires):\n"
    "  list                 the devices of the vendor that are present\n"
    "  info                 the login readout: identity, battery, clock, counters, settings\n"
    "  counters             read the counters\n"
    "  clear-counters       clear the counters (asks: give --yes)\n"
    "  set-clock [now | YYYY-MM-DD HH:MM:SS]\n"
    "                       set the device clock (default: now)\n"
    "  set-features [--pulse-width N] [--sensor-blink-count N] [--sensor-pause N]\n"
    "               [--key-blink-count N] [--key-blink-pause N] [--FEATURE on|off]...\n"
    "                       write the feature settings; FEATURE is one of beacon-sensor,\n"
    "                       radar-sensor, infrared-sensor, key-sensor, beacon-always-on,\n"
    "                       radar-and-infrared, out2-pulsed, events-readout, show-leds,\n"
    "                       feature9, feature10, feature11 (needs --password)\n"
    "  password NEW         change the device password (needs --password)\n"
    "  readout [--dir DIR]  copy the event memory into a readout file\n"
    "  clear-events         clear the event memory (asks: give --yes)\n"
    "  modify FILE.mod      send the commands of a modification file\n"
    "  update FILE.bup --boot-password N --magic N\n"
    "                       load new device software\n"
    "  send TEXT...         send command texts and print each answer\n";

const char* const kCommandLineOptionsHelp =
    "  --password PW              what to enter when the tool asks for a password\n"
    "  --yes                      answer OK when the tool asks for confirmation\n"
    "  --json                     print the device's fields and all messages as JSON\n"
    "  -v, --verbose              print traces of the USB link and the commands\n";

bool IsDeviceCommand(const std::string& command) {
    return command == "list" || FindDeviceCommand(command) != nullptr;
}

int RunDeviceCommand(const CommandLine& line, std::ostream& out, std::ostream& err) {
    if (line.command == "list") {
        return line.arguments.empty() ? ListDevices(line, out, err) : kExitUsage;
    }
    const DeviceCommand& command = *FindDeviceCommand(line.command);
    CommandPlan plan;
    std::string error;
    if (!command.prepare(line.arguments, plan, error)) {
        err << line.command << ": " << error << '\n';
        return kExitUsage;
    }
    auto platform = frontend::CreatePlatform(line.options, error);
    if (!platform) {
        err << error << '\n';
        return kExitUsage;
    }
    plan.answers.confirm = line.options.yes;
    plan.answers.password = line.options.password;

    int argc = 1;
    char name[] = "tarvik-cli";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);

    plan.out = &out;
    CDeviceSession device(std::move(platform), line.options, plan.answers, err);
    const bool ok = device.Connect() && command.execute(device, plan);
    const std::string report = JsonReport(device.Session(), device.Host().Messages(), ok);
    if (line.options.json) {
        out << report << '\n';
    } else if (ok && command.printsFields) {
        PrintFields(report, out);
    }
    return ok ? kExitOk : kExitFailed;
}

}  // namespace tarvik::cli
