#include "device_commands.h"

#include <QTimer>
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
#include "device_node_check.h"
#include "device_report.h"
#include "device_session.h"
#include "exit_status.h"
#include "frontend/platforms.h"
#include "inspection_commands.h"
#include "json_report.h"
#include "modification_listing.h"

namespace tarvik::cli {
namespace {

// How often a terminal's progress bar is brought up to date.
constexpr int kProgressIntervalMs = 50;

// What a command's own arguments ask for, read before anything is opened so
// that a usage error never touches the device.
struct CommandPlan {
    ConsoleAnswers answers;
    std::vector<std::pair<std::string, ControlValue>> controls;  // typed into the window
    std::vector<std::pair<std::string, int>> boxes;              // check boxes clicked to a state
    std::optional<std::tm> clock;                                // the clock to set
    std::string readoutDirectory;
    bool clearAfterReadout = false;  // readout --clear
    bool checkOnly = false;          // modify --check
    std::deque<std::string> texts;   // commands for "send"
    // What the command reports beyond the device's fields: printed as it is,
    // or put into the JSON document under its key.
    Json result = Json::object();
    std::string summary;
    bool partialResults = false;  // the summary is worth printing even after a failure
};

using Prepare = bool (*)(const std::vector<std::string>& args, CommandPlan& plan,
                         std::string& error);
using Execute = bool (*)(CDeviceSession& device, CommandPlan& plan);
// What a person reads when the command did what it says.
using Summarize = std::string (*)(const CDeviceFields& fields);

struct DeviceCommand {
    const char* name;
    Prepare prepare;
    Execute execute;
    Summarize summarize;  // may be null: the command's own summary says it all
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

// Logs in, then runs one user command; true when the sequence it started did
// all it was meant to. When the command was refused before anything was sent,
// the fields go back to what the device holds: a refused value is never shown
// as if it were the device's.
template <typename Command>
bool RunAfterLogin(CDeviceSession& device, Command command) {
    if (!device.LogIn()) {
        return false;
    }
    const CDeviceFields asRead = device.Session().Fields();
    const std::uint32_t sent = device.Session().Engine().CommandsSent();
    const bool done = device.Run(command);
    if (device.Session().Engine().CommandsSent() == sent) {
        device.Session().Fields() = asRead;
        device.Host().FieldsToControls();
    }
    return done;
}

std::string IdentityAndEverything(const CDeviceFields& fields) {
    return IdentityBlock(fields) + CountersBlock(fields) + FeaturesBlock(fields) +
           ParametersBlock(fields);
}

std::string FeaturesAndParameters(const CDeviceFields& fields) {
    return FeaturesBlock(fields) + ParametersBlock(fields);
}

bool Info(CDeviceSession& device, CommandPlan&) {
    return device.LogIn();
}

bool Counters(CDeviceSession& device, CommandPlan&) {
    return RunAfterLogin(device, [](CTarvikSession& s) { s.ReadCounters(); });
}

bool ClearCounters(CDeviceSession& device, CommandPlan& plan) {
    plan.summary = "Counters cleared.\n";
    return RunAfterLogin(device, [](CTarvikSession& s) { s.ClearCounters(); });
}

bool ClearEvents(CDeviceSession& device, CommandPlan& plan) {
    plan.summary = "Events and counters cleared.\n";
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
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &clock);
    plan.summary = std::string("Clock set to ") + text + "\n";
    plan.result["clockSet"] = text;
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
    plan.summary = "Written:\n";
    return RunAfterLogin(device, [&](CTarvikSession& s) {
        const std::size_t messagesBefore = host.Messages().size();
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
        // A rule that spoke up, or a box that did not stay as asked, means the
        // device cannot take the settings as given: nothing is written.
        const bool allAsAsked = std::all_of(
            plan.boxes.begin(), plan.boxes.end(),
            [&](const auto& box) { return std::get<int>(host.Control(box.first)) == box.second; });
        if (host.Messages().size() != messagesBefore || !allAsAsked) {
            host.ShowMessage(
                "Nothing written: the feature settings asked for are not possible "
                "on this device.");
            return;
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

bool ChangePassword(CDeviceSession& device, CommandPlan& plan) {
    plan.summary = "Password changed.\n";
    return RunAfterLogin(device, [](CTarvikSession& s) { s.ChangePassword(); });
}

bool PrepareReadout(const std::vector<std::string>& args, CommandPlan& plan, std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--dir" && i + 1 < args.size()) {
            plan.readoutDirectory = args[++i];
        } else if (args[i] == "--clear") {
            plan.clearAfterReadout = true;
        } else {
            error = "readout takes only --dir DIR and --clear";
            return false;
        }
    }
    return true;
}

// The readout file as the technician finds it, and what it holds.
void DescribeReadoutFile(CDeviceSession& device, CommandPlan& plan, bool complete) {
    CEventsReadout& readout = device.Session().Readout();
    const std::string& name = device.Session().Fields().m_destinationFile;
    const std::string path =
        readout.m_readoutDirectory.empty()
            ? name
            : (std::filesystem::path(readout.m_readoutDirectory) / name).string();
    const std::uint32_t events = readout.m_eventsReadCount;
    plan.result["readoutFile"] = path;
    plan.result["eventsInFile"] = events;
    plan.result["readoutComplete"] = complete;
    const std::string holds = std::to_string(events) + (events == 1 ? " event" : " events");
    if (complete) {
        plan.summary = "Readout file: " + path + " (" + holds + ")\n";
    } else {
        device.Host().ShowMessage("The readout file " + path + " is incomplete: it holds " + holds +
                                  ".");
    }
}

bool Readout(CDeviceSession& device, CommandPlan& plan) {
    CTarvikSession& session = device.Session();
    session.Readout().m_readoutDirectory = plan.readoutDirectory;
    const bool started = device.LogIn();
    const bool ran = started && device.Run([](CTarvikSession& s) { s.ReadEvents(); });
    // Only a readout that reached the device's last record counts.
    const bool complete = ran && session.Fields().m_eventsRead;
    if (session.Readout().m_eventsReadCount > 0 || complete) {
        DescribeReadoutFile(device, plan, complete);
    }
    if (!complete || !plan.clearAfterReadout || device.Interrupted()) {
        return complete && !plan.clearAfterReadout;
    }
    // The events clear also clears the counters, and only follows a complete
    // readout of this same run.
    const bool cleared = device.Run([](CTarvikSession& s) { s.ClearEvents(); });
    if (cleared) {
        plan.summary += "Events and counters cleared.\n" + CountersBlock(session.Fields());
    }
    plan.result["eventsCleared"] = cleared;
    return cleared;
}

bool PrepareModify(const std::vector<std::string>& args, CommandPlan& plan, std::string& error) {
    std::vector<std::string> files;
    for (const std::string& arg : args) {
        if (arg == "--check") {
            plan.checkOnly = true;
        } else {
            files.push_back(arg);
        }
    }
    if (files.size() != 1) {
        error = "modify takes the modification file as its one argument";
        return false;
    }
    plan.answers.modificationFile = files[0];
    return true;
}

bool Modify(CDeviceSession& device, CommandPlan& plan) {
    const std::string& path = *plan.answers.modificationFile;
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    const CModificationListing listing = ListModifications(bytes.str());
    if (listing.firstUnsentLine != 0) {
        device.Host().ShowMessage("Warning: " + path + " line " +
                                  std::to_string(listing.firstUnsentLine) +
                                  " and after are not sent: the empty line " +
                                  std::to_string(listing.endLine) + " ends the list.");
    }
    plan.summary =
        std::to_string(listing.modifications.size()) + " modifications sent from " + path + "\n";
    if (!device.LogIn()) {
        return false;
    }
    // The window shows no progress for this; on a terminal each command sent
    // moves a bar, as a readout's answers do.
    CConsoleHost& host = device.Host();
    const CSequenceEngine& engine = device.Session().Engine();
    const std::uint32_t before = engine.CommandsSent();
    const auto total = std::max<std::size_t>(listing.modifications.size(), 1);
    int shown = -1;
    QTimer progress;
    QObject::connect(&progress, &QTimer::timeout, [&] {
        const auto percent = static_cast<int>(
            std::min<std::size_t>((engine.CommandsSent() - before) * 100 / total, 100));
        if (percent != shown && engine.ActiveSequence() == kModificationSequence) {
            host.SetProgress(EProgressWindow::Update, percent);
            shown = percent;
        }
    });
    host.ShowProgressWindow(EProgressWindow::Update);
    progress.start(kProgressIntervalMs);
    const bool done = device.Run([](CTarvikSession& s) { s.Modify(); });
    host.CloseProgressWindow(EProgressWindow::Update);
    return done;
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

bool Update(CDeviceSession& device, CommandPlan& plan) {
    // The transfer steps are skipped while the device's software version is
    // unknown, so the login readout comes first.
    const bool done = RunAfterLogin(device, [](CTarvikSession& s) { s.Update(); });
    const CSoftwareUpdate& update = device.Session().SoftwareUpdate();
    if (done) {
        plan.summary = "Update loaded from " + update.m_updateDlg.m_updateFileName + "\n";
    } else if (update.m_bootLoaderAnswered) {
        device.Host().ShowMessage(
            "The device was left in its boot loader without complete software.\n"
            "Run the update again with the same file to recover it.");
    }
    plan.result["deviceInBootLoader"] = !done && update.m_bootLoaderAnswered;
    return done;
}

bool PrepareSend(const std::vector<std::string>& args, CommandPlan& plan, std::string& error) {
    if (args.empty()) {
        error = "send needs at least one command text, e.g. tarvik-cli send \"PR 260\"";
        return false;
    }
    plan.texts.assign(args.begin(), args.end());
    return true;
}

// One step, sent again for each command text, each answer kept.
CSequence ConsoleSendSteps(std::deque<std::string>& texts, Json& answers) {
    CommandBuilder build = [&texts](CStepContext&, std::string& commandText) {
        commandText = texts.front();
        return true;
    };
    ResponseHandler keep = [&texts, &answers](CStepContext& context, const CTstMsg&,
                                              const std::string& text) {
        answers.push_back(text);
        texts.pop_front();
        if (!texts.empty()) {
            context.RepeatCurrentStep();
        }
        return true;
    };
    CSequence steps;
    steps.push_back({false, 0, "", 4000, std::move(build), std::move(keep)});
    steps.push_back({true, 0, "", 0, {}, {}});
    return steps;
}

bool Send(CDeviceSession& device, CommandPlan& plan) {
    Json& answers = plan.result["answers"] = Json::array();
    const bool done = RunAfterLogin(device, [&](CTarvikSession& s) {
        s.SendGuardedSteps(ConsoleSendSteps(plan.texts, answers));
    });
    for (const auto& answer : answers) {
        plan.summary += answer.get<std::string>() + "\n";
    }
    plan.partialResults = true;
    return done;
}

const DeviceCommand kDeviceCommands[] = {
    {"info", NoArguments, Info, IdentityAndEverything},
    {"counters", NoArguments, Counters, CountersBlock},
    {"clear-counters", NoArguments, ClearCounters, CountersBlock},
    {"set-clock", PrepareClock, SetClock, nullptr},
    {"set-features", PrepareFeatures, SetFeatures, FeaturesAndParameters},
    {"password", PreparePassword, ChangePassword, nullptr},
    {"readout", PrepareReadout, Readout, nullptr},
    {"clear-events", NoArguments, ClearEvents, CountersBlock},
    {"modify", PrepareModify, Modify, nullptr},
    {"update", PrepareUpdate, Update, nullptr},
    {"send", PrepareSend, Send, nullptr},
};

const DeviceCommand* FindDeviceCommand(const std::string& name) {
    const auto row = std::find_if(std::begin(kDeviceCommands), std::end(kDeviceCommands),
                                  [&](const DeviceCommand& c) { return name == c.name; });
    return row == std::end(kDeviceCommands) ? nullptr : &*row;
}

}  // namespace

const char* const kDeviceCommandsHelp =
    "Device commands (each logs in first, as the window requires):\n"
    "  list                 the devices of the vendor that are present\n"
    "  info                 the login readout: identity, battery, clock, counters, settings\n"
    "  counters             read the counters\n"
    "  clear-counters       clear the counters (asks: give --yes). A device that keeps\n"
    "                       an event memory (events-readout on) refuses this: its\n"
    "                       counters are cleared with the events, by readout --clear\n"
    "  set-clock [now | YYYY-MM-DD HH:MM:SS]\n"
    "                       set the device clock (default: now)\n"
    "  set-features [--pulse-width N] [--sensor-blink-count N] [--sensor-pause N]\n"
    "               [--key-blink-count N] [--key-blink-pause N] [--FEATURE on|off]...\n"
    "                       write the feature settings; FEATURE is one of beacon-sensor,\n"
    "                       radar-sensor, infrared-sensor, key-sensor, beacon-always-on,\n"
    "                       radar-and-infrared, out2-pulsed, events-readout, show-leds,\n"
    "                       feature9, feature10, feature11 (needs --password)\n"
    "  password NEW         change the device password (needs --password)\n"
    "  readout [--dir DIR] [--clear]\n"
    "                       copy the event memory into a new readout file; with\n"
    "                       --clear, then clear the events and the counters (asks:\n"
    "                       give --yes), never after an incomplete readout.\n"
    "                       Ctrl-C stops it after the answer on its way; the file\n"
    "                       keeps every event read (exit status 130)\n"
    "  clear-events         clear the event memory. The device allows it only after\n"
    "                       a complete readout in the same run, so this alone is\n"
    "                       always refused: use readout --clear\n"
    "  modify [--check] FILE.mod\n"
    "                       send the commands of a modification file; with --check,\n"
    "                       only report each line the device would refuse\n"
    "  update FILE.bup --boot-password N --magic N\n"
    "                       load new device software; Ctrl-C cancels it as the\n"
    "                       window's Cancel does, a second Ctrl-C ends at once\n"
    "  send TEXT...         send command texts and print each answer (needs --password)\n";

const char* const kCommandLineOptionsHelp =
    "  --password PW              what to enter when the tool asks for a password\n"
    "  --yes                      answer OK when the tool asks for confirmation\n"
    "  --json                     print one JSON document: the device's fields as read,\n"
    "                             the command's results, all messages and \"ok\"\n"
    "  -v, --verbose              print traces of the USB link and the commands\n";

bool IsDeviceCommand(const std::string& command) {
    return command == "list" || FindDeviceCommand(command) != nullptr;
}

int RunDeviceCommand(const CommandLine& line, std::ostream& out, std::ostream& err) {
    if (line.command == "list") {
        return line.arguments.empty() ? ListDevices(line.options, out, err) : kExitUsage;
    }
    const DeviceCommand& command = *FindDeviceCommand(line.command);
    CommandPlan plan;
    std::string error;
    if (!command.prepare(line.arguments, plan, error)) {
        err << line.command << ": " << error << '\n';
        return kExitUsage;
    }
    if (plan.checkOnly) {
        return CheckModificationFile(*plan.answers.modificationFile, line.options.json, out, err);
    }
    if (!line.options.simulate && !line.options.devicePath.empty()) {
        if (const std::string problem = DeviceNodeProblem(line.options.devicePath);
            !problem.empty()) {
            err << problem << '\n';
            if (line.options.json) {
                out << JsonText({{"loggedIn", false}, {"messages", {problem}}, {"ok", false}})
                    << '\n';
            }
            return kExitFailed;
        }
    }
    // Qt's event loop runs the session.
    int argc = 1;
    char name[] = "tarvik-cli";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    auto platform = frontend::CreatePlatform(line.options, error);
    if (!platform) {
        err << error << '\n';
        return kExitUsage;
    }
    plan.answers.confirm = line.options.yes;
    plan.answers.password = line.options.password;

    CDeviceSession device(std::move(platform), line.options, plan.answers, err);
    const bool ok = device.Connect() && command.execute(device, plan) && !device.Interrupted();
    const CDeviceFields& fields = device.Session().Fields();
    if (line.options.json) {
        Json report = DeviceFieldsJson(fields);
        report.update(plan.result);
        report["messages"] = device.Host().Messages();
        report["ok"] = ok;
        out << JsonText(report) << '\n';
    } else if (ok || plan.partialResults) {
        out << plan.summary;
        if (ok && command.summarize != nullptr) {
            out << command.summarize(fields);
        }
    }
    if (device.Interrupted()) {
        return kExitInterrupted;
    }
    return ok ? kExitOk : kExitFailed;
}

}  // namespace tarvik::cli
