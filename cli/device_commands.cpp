/*
 * Holds the table of device commands and runs the one chosen on the command line.
 * AddDeviceCommands turns each table row into a CLI11 subcommand, under its group when it names
 * one, whose arguments fill the shared CommandPlan. RunDeviceCommand finds the row for the parsed
 * subcommand and checks its arguments. RunOnDevice then opens the recording and the platform,
 * builds a CDeviceSession, connects and calls the row's execute function, which may fill
 * plan.summary and plan.result as it goes. Afterwards RunOnDevice prints either the JSON report or
 * the summary with the row's summarize text, and turns the outcome into an exit status.
 */
#include "device_commands.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>
#include <deque>
#include <fstream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "app/value_checks.h"
#include "device/device_clock.h"
#include "device/device_state.h"
#include "device/password_steps.h"
#include "device_command_options.h"
#include "device_node_check.h"
#include "device_report.h"
#include "device_session.h"
#include "exit_status.h"
#include "files/file_error_lines.h"
#include "files/named_file.h"
#include "frontend/platforms.h"
#include "history_recording.h"
#include "json_report.h"
#include "modification/modification_sequence.h"
#include "modification_listing.h"
#include "repeating_timer.h"
#include "sessionless_commands.h"
#include "settings_commands.h"
#include "settings_write.h"
#include "snapshot_command.h"
#include "visit_command.h"
#include "write_verification.h"

namespace tarvik::cli {
namespace {

// How often a terminal's progress bar is brought up to date.
constexpr std::chrono::milliseconds kProgressInterval{50};

using Execute = bool (*)(CDeviceSession& device, CommandPlan& plan);
// What a person reads when the command did what it says.
using Summarize = std::string (*)(const CDeviceFields& fields);

// One row of the command table. The name and description become the subcommand and its help,
// arguments defines and checks its options, execute runs after the session connects, and summarize
// is printed after plan.summary only when the whole run succeeded.
struct DeviceCommand {
    const char* name;
    const char* description;
    // A reference to one of the shared argument sets; several rows share kNoArguments.
    const CommandArguments& arguments;
    Execute execute;
    Summarize summarize;  // may be null: the command's own summary says it all
    // A command of a group ("settings save") names its group here.
    const char* group = nullptr;
    // The exit status when the command could not do its work.
    int failedStatus = kExitFailed;
};

// The groups of commands, each a command with its own subcommands.
struct CommandGroup {
    const char* name;
    const char* description;
};
// Each group becomes a subcommand that requires exactly one subcommand of its own. A row's group
// string must equal one of these names, because AddDeviceCommands looks the group up by that name.
constexpr CommandGroup kCommandGroups[] = {
    {"settings",
     "the device's features and parameters against a settings template (JSON, by name): "
     "save, diff, apply"},
};

// Logs in, then runs one user command; true when the sequence it started did
// all it was meant to.
template <typename Command>
bool RunAfterLogin(CDeviceSession& device, Command command) {
    // && stops at a failed login, so the user command is never run on a session that did not log
    // in.
    return device.LogIn() && device.Run(command);
}

std::string IdentityAndEverything(const CDeviceFields& fields) {
    return IdentityBlock(fields) + CountersBlock(fields) + FeaturesBlock(fields) +
           ParametersBlock(fields);
}

std::string FeaturesAndParameters(const CDeviceFields& fields) {
    return FeaturesBlock(fields) + ParametersBlock(fields);
}

// The login readout alone fills the fields that IdentityAndEverything prints on success.
bool Info(CDeviceSession& device, CommandPlan&) {
    return device.LogIn();
}

bool Counters(CDeviceSession& device, CommandPlan&) {
    return RunAfterLogin(device, [](CTarvikSession& s) { return s.ReadCounters(); });
}

bool ClearCounters(CDeviceSession& device, CommandPlan& plan) {
    // Setting the summary before the run is harmless on failure: RunOnDevice prints it only when
    // the run is ok or the plan allows partial results.
    plan.summary = "Counters cleared.\n";
    return RunAfterLogin(device, [](CTarvikSession& s) { return s.ClearCounters(); });
}

bool ClearEvents(CDeviceSession& device, CommandPlan& plan) {
    plan.summary = "Events and counters cleared.\n";
    return RunAfterLogin(device, [](CTarvikSession& s) { return s.ClearEvents(); });
}

bool SetClock(CDeviceSession& device, CommandPlan& plan) {
    // plan.clock is dereferenced without a check, so the clock arguments' check must have filled
    // it.
    const std::tm& clock = *plan.clock;
    char text[32];
    // The 19-character text and its terminator fit the 32-byte buffer.
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &clock);
    plan.summary = std::string("Clock set to ") + text + "\n";
    plan.result["clockSet"] = text;
    const bool written = RunAfterLogin(
        device, [&](CTarvikSession& s) { return s.SetClock(Given(ClockFromLocalTime(clock))); });
    // The read-back check runs only when verification was asked for and the write itself
    // succeeded; either failure fails the command.
    return written && (!plan.verify || VerifyClock(device, clock, text, plan));
}

bool SetFeatures(CDeviceSession& device, CommandPlan& plan) {
    plan.summary = "Written:\n";
    if (!device.LogIn()) {
        return false;
    }
    // Starts from the parameters read at login, so every parameter the user did not name keeps the
    // device's value.
    CDeviceParameters parameters = device.Session().Device().settings.parameters;
    for (const auto& [setting, value] : plan.numbers) {
        // Each entry of plan.numbers pairs a pointer to a parameter member with its new value.
        parameters.*setting = value;
    }
    CFeatureSettings wanted;
    // Nothing is written unless WantedSettings could build the full set of wanted settings first.
    return WantedSettings(device, parameters, plan.features, wanted) &&
           WriteSettings(device, wanted, plan);
}

bool ChangePassword(CDeviceSession& device, CommandPlan& plan) {
    plan.summary = "Password changed.\n";
    // A new password given beforehand is checked before the password is asked for.
    if (const std::optional<std::string>& given = plan.answers.newPassword) {
        // The given password is passed as both arguments. A non-empty text is a refusal: it is
        // shown, and the command fails before any login.
        if (const std::string refusal = CheckNewPassword(*given, *given); !refusal.empty()) {
            device.Host().ShowMessage(refusal);
            return false;
        }
    }
    return RunAfterLogin(device, [](CTarvikSession& s) { return s.ChangePassword(); });
}

// The readout file as the technician finds it, and what it holds. The session
// itself says when a readout file is incomplete.
void DescribeReadoutFile(const CReadoutResult& readout, const CDeviceFields& fields,
                         CommandPlan& plan) {
    // The count comes from the readout result, so it matches what the file holds even when the
    // readout stopped early.
    const std::uint32_t events = readout.eventsWritten;
    PutPath(plan.result, "readoutFile", readout.path);
    PutPath(plan.result, "destinationFile", fields.m_destinationFile);
    plan.result["eventsInFile"] = events;
    plan.result["readoutComplete"] = readout.complete;
    // 1 gives "1 event" and 12 gives "12 events".
    const std::string holds = std::to_string(events) + (events == 1 ? " event" : " events");
    // Only a complete readout gets a summary line; for an incomplete one the session's own message
    // tells the user.
    if (readout.complete) {
        plan.summary = "Readout file: " + readout.path + " (" + holds + ")\n";
    }
}

bool Readout(CDeviceSession& device, CommandPlan& plan) {
    CTarvikSession& session = device.Session();
    // Set before the login so the readout writes its file into the chosen directory.
    session.Readout().m_readoutDirectory = plan.readoutDirectory;
    if (device.LogIn()) {
        // Run's result is not used; the outcome is read from the readout result below.
        device.Run([](CTarvikSession& s) { return s.ReadEvents(); });
    }
    const CReadoutResult& result = session.Readout().Result();
    // A file that was created is described even when the readout is incomplete, so the JSON report
    // still names it.
    if (!result.path.empty()) {
        DescribeReadoutFile(result, session.Fields(), plan);
    }
    // Only a readout that reached the device's last record counts.
    const bool complete = result.complete;
    // Cases: an incomplete readout returns false; a complete one without --clear returns true; a
    // complete one with --clear but an interrupt returns false, since complete && !clear is then
    // false.
    if (!complete || !plan.clearAfterReadout || device.Interrupted()) {
        return complete && !plan.clearAfterReadout;
    }
    // The events clear also clears the counters, and only follows a complete
    // readout of this same run.
    const bool cleared = device.Run([](CTarvikSession& s) { return s.ClearEvents(); });
    if (cleared) {
        plan.summary += "Events and counters cleared.\n" + CountersBlock(session.Fields());
    }
    // Reported whether or not the clear succeeded.
    plan.result["eventsCleared"] = cleared;
    return cleared;
}

bool Modify(CDeviceSession& device, CommandPlan& plan) {
    // The modification file is dereferenced without a check, so the arguments' check must have set
    // it.
    const std::string& path = *plan.answers.modificationFile;
    std::string bytes;
    if (std::string why;
        !ReadNamedFile(path, "modification file", kMaxModificationFileBytes, bytes, why)) {
        device.Host().ShowMessage("Unable to open file " + path + FolderLine(FolderOf(path)) +
                                  "\n" + why);
        return false;
    }
    // firstUnsentLine 0 means every line of the file is sent.
    const CModificationListing listing = ListModifications(bytes);
    if (listing.firstUnsentLine != 0) {
        device.Host().ShowMessage("Warning: " + path + " line " +
                                  std::to_string(listing.firstUnsentLine) +
                                  " and after are not sent: " + ListEndReason(listing) + ".");
    }
    // Counts what will be sent; set before the login and printed only when the run succeeds.
    plan.summary =
        std::to_string(listing.modifications.size()) + " modifications sent from " + path + "\n";
    if (!device.LogIn()) {
        return false;
    }
    // The window shows no progress for this; on a terminal each command sent
    // moves a bar, as a readout's answers do.
    CConsoleHost& host = device.Host();
    const CSequenceEngine& engine = device.Session().Engine();
    // The engine's count includes the login's commands, so only the difference from this value
    // belongs to the modification run.
    const std::uint32_t before = engine.CommandsSent();
    // At least 1, so an empty listing does not divide by zero.
    const auto total = std::max<std::size_t>(listing.modifications.size(), 1);
    int shown = -1;
    host.ShowProgressWindow(EProgressWindow::Update);
    // The timer lives only to the end of this function, so it stops ticking once Modify returns;
    // the lambda reads locals by reference for that reason.
    const CRepeatingTimer progress(device.Loop().Context(), kProgressInterval, [&] {
        // For example, 40 modifications with 10 commands sent since `before` give 10 * 100 / 40 =
        // 25. The cap holds the bar at 100 if more commands are sent than listed.
        const auto percent = static_cast<int>(
            std::min<std::size_t>((engine.CommandsSent() - before) * 100 / total, 100));
        // The bar moves only when the percentage changed and the modification sequence is still
        // running.
        if (percent != shown && device.Session().Running(kModificationSequence)) {
            host.SetProgress(EProgressWindow::Update, percent);
            shown = percent;
        }
    });
    const bool done = device.Run([](CTarvikSession& s) { return s.Modify(); });
    host.CloseProgressWindow(EProgressWindow::Update);
    return done;
}

bool Update(CDeviceSession& device, CommandPlan& plan) {
    // The transfer steps are skipped while the device's software version is
    // unknown, so the login readout comes first; a device in its boot loader
    // would not answer it.
    const bool done = plan.updateInBootLoader
                          ? device.Run([](CTarvikSession& s) { return s.UpdateInBootLoader(); })
                          : RunAfterLogin(device, [](CTarvikSession& s) { return s.Update(); });
    // Shown only when a login was tried and got no answer, which a plain update run first tries.
    if (!plan.updateInBootLoader && device.Session().LastLoginUnanswered()) {
        device.Host().ShowMessage(
            "A device in its boot loader answers no login: if an update did not complete, add "
            "--in-boot-loader.");
    }
    // Once more, for an update the command line ended itself.
    device.Session().ShowRecoveryAdviceIfDue();
    const CSoftwareUpdate& update = device.Session().SoftwareUpdate();
    if (done) {
        plan.summary = "Update loaded from " + update.m_updateDlg.m_updateFileName + "\n";
    }
    // Reported whether or not the update succeeded.
    plan.result["deviceInBootLoader"] = update.m_deviceInBootLoader;
    return done;
}

// One step, sent again for each command text, each answer kept.
CSteps ConsoleSendSteps(std::deque<std::string>& texts, Json& answers) {
    // The builder always sends the front text, so each repeat of the step sends the next one.
    CommandBuilder build = [&texts](CStepContext&, std::string& commandText) {
        commandText = texts.front();
        return true;
    };
    // Keeps each answer and drops its text, then repeats the step while texts remain. For texts
    // "a" and "b" the step is sent twice and answers gets two entries. texts must not be empty,
    // since front() is read first.
    ResponseHandler keep = [&texts, &answers](CStepContext& context, const CTstMsg&,
                                              const std::string& text) {
        answers.push_back(text);
        texts.pop_front();
        if (!texts.empty()) {
            context.RepeatCurrentStep();
        }
        return true;
    };
    CSteps steps;
    steps.push_back({false, 0, "", 4000, std::move(build), std::move(keep)});
    steps.push_back({true, 0, "", 0, {}, {}});
    return steps;
}

bool Send(CDeviceSession& device, CommandPlan& plan) {
    // answers refers into plan.result and fills as answers arrive, so the answers received before
    // a failure are still reported.
    Json& answers = plan.result["answers"] = Json::array();
    const bool done = RunAfterLogin(device, [&](CTarvikSession& s) {
        return s.SendGuardedSteps(ConsoleSendSteps(plan.texts, answers));
    });
    for (const auto& answer : answers) {
        plan.summary += answer.get<std::string>() + "\n";
    }
    // Lets text output print the answers already received even when the run fails.
    plan.partialResults = true;
    return done;
}

// Subcommands are added in this order. A row with a group must name one of kCommandGroups, and a
// row's failedStatus is returned when the run fails.
const DeviceCommand kDeviceCommands[] = {
    {"info", "the login readout: identity, battery, clock, counters, settings", kNoArguments, Info,
     IdentityAndEverything},
    {"counters", "read the counters", kNoArguments, Counters, CountersBlock},
    {"clear-counters",
     "clear the counters (asks: give --yes). A device that keeps an event memory "
     "(events-readout on) refuses this: its counters are cleared with the events, by "
     "readout --clear",
     kNoArguments, ClearCounters, CountersBlock},
    {"set-clock", "set the device clock, then read it back", kClockArguments, SetClock, nullptr},
    {"set-features",
     "write the feature settings and parameters (needs --password), then read them back; a "
     "setting the device cannot take as asked writes nothing",
     kFeatureArguments, SetFeatures, FeaturesAndParameters},
    {"password", "change the device password (needs --password)", kPasswordArguments,
     ChangePassword, nullptr},
    {"readout",
     "copy the event memory into a new readout file. Ctrl-C stops it after the answer on its "
     "way; the file keeps every event read (exit status 130)",
     kReadoutArguments, Readout, nullptr},
    {"clear-events",
     "clear the event memory and the counters. The device allows it only after a complete "
     "readout in the same run, so this alone is always refused: use readout --clear",
     kNoArguments, ClearEvents, CountersBlock},
    {"save",
     "save the device's features and parameters as a settings template FILE (JSON, by name, no "
     "password); an existing FILE only with --force",
     kSaveTemplateArguments, SaveSettings, nullptr, "settings"},
    {"diff",
     "the settings that differ from the template FILE (only those it names): exit status 0 "
     "when none does, 1 when some do, 2 when they could not be compared (template, device, "
     "login)",
     kTemplateArguments, DiffSettings, nullptr, "settings", kExitNotCompared},
    {"apply",
     "write the settings that differ from the template FILE, as set-features does (needs "
     "--password), then read them back; those it does not name are left as they are",
     kApplyTemplateArguments, ApplySettings, FeaturesAndParameters, "settings"},
    {"modify", "send the commands of a modification file", kModifyArguments, Modify, nullptr},
    {"update",
     "load new device software (after a login, which it runs first, unless --in-boot-loader). "
     "Ctrl-C before the "
     "image is being sent ends the update at once; while it is sent, Ctrl-C cancels it as "
     "the window's Cancel does, and a second Ctrl-C ends at once",
     kUpdateArguments, Update, nullptr},
    {"send", "send command texts and print each answer (needs --password)", kSendArguments, Send,
     nullptr},
    {"snapshot",
     "keep the device as a profile that --simulate=FILE loads: identity, versions, battery, "
     "clock and its offset from the PC's, counters, settings, sensors fitted and, with --events, "
     "the event memory (nothing is cleared); the password only with --include-password. What "
     "no login reads (the boot loader's data) is the default device's",
     kSnapshotArguments, Snapshot, nullptr},
    {"visit",
     "a service visit: login, readout, clear (asks: give --yes), clock set when it drifts, "
     "battery check, settings compared with --template (written with --apply-settings, needs "
     "--password), a final login that reads it all back; prints the visit report and keeps it "
     "as a file beside the readout file. Ctrl-C stops the running step as it stops that step's own "
     "command, and skips the rest",
     kVisitArguments, Visit, nullptr},
};

// Runs one device command to its end; returns the exit status.
int RunOnDevice(const DeviceCommand& command, const GlobalOptions& options, CommandPlan& plan,
                std::ostream& out, std::ostream& err) {
    // Only checks the modification file, with no device, recording or session.
    if (plan.checkOnly) {
        return CheckModificationFile(*plan.answers.modificationFile, options.json, out, err);
    }
    // Only a real device named by path is checked beforehand; a problem ends the run before any
    // recording or platform is opened.
    if (!options.simulate && !options.devicePath.empty()) {
        if (const std::string problem = DeviceNodeProblem(options.devicePath); !problem.empty()) {
            err << problem << '\n';
            if (options.json) {
                out << JsonText({{"loggedIn", false},
                                 {"messages", ShownTexts({problem})},
                                 {"ok", false}})
                    << '\n';
            }
            // The row's own failure status, so diff gives kExitNotCompared here.
            return command.failedStatus;
        }
    }
    std::string error;
    CHistoryRecording recording;
    if (!recording.Open(
            options, [&err](const std::string& text) { err << text << '\n'; }, error)) {
        err << error << '\n';
        return kExitUsage;
    }
    // A replay that met a request it did not record says so among the
    // command's messages, and the command fails whatever else it did. Only
    // a request written, after the session below exists, meets it.
    CConsoleHost* console = nullptr;
    // The platform's callback sets this and writes through console. console is only filled in once
    // the session exists, below.
    bool replayEnded = false;
    auto platform =
        frontend::CreatePlatform(options, error, [&console, &replayEnded](const std::string& why) {
            replayEnded = true;
            console->ShowMessage(why);
        });
    if (!platform) {
        err << error << '\n';
        return kExitUsage;
    }
    // Set before the session is built, because the session takes its own copy of the answers.
    plan.answers.confirm = options.yes;
    plan.answers.password = options.password;
    plan.answers.mayPrompt = options.mayPrompt;

    // Taken before the pointer moves into the session; it is used at the end, while device is
    // still in scope.
    capture::CCapturingPlatform& capturing = *platform;
    CDeviceSession device(std::move(platform), options, plan.answers, err);
    console = &device.Host();
    recording.Record(device.Session());
    const bool ok =
        device.Connect() && command.execute(device, plan) && !device.Interrupted() && !replayEnded;
    const CDeviceFields& fields = device.Session().Fields();
    if (options.json) {
        Json report = DeviceFieldsJson(fields, device.Session().Device());
        // Entries of plan.result replace report fields of the same name.
        report.update(plan.result);
        report["messages"] = ShownTexts(device.Host().Messages());
        report["ok"] = ok;
        out << JsonText(report) << '\n';
    } else if (ok || plan.partialResults) {
        out << plan.summary;
        if (ok && command.summarize != nullptr) {
            out << command.summarize(fields);
        }
    }
    // A capture that could not be written stopped; the command went on.
    if (const std::string failure = capturing.TakeFailure(); !failure.empty()) {
        err << failure << '\n';
    }
    // An interrupt decides the status whatever else happened.
    if (device.Interrupted()) {
        return kExitInterrupted;
    }
    // On success the status comes from plan.doneStatus.
    return ok ? plan.doneStatus : command.failedStatus;
}

}  // namespace

void AddDeviceCommands(CLI::App& app, CommandPlan& plan) {
    // Groups are added first so that each grouped command below can find its parent by name.
    for (const CommandGroup& group : kCommandGroups) {
        app.add_subcommand(group.name, group.description)->require_subcommand(1);
    }
    for (const DeviceCommand& command : kDeviceCommands) {
        // A top-level command goes under the app itself.
        CLI::App& parent = command.group ? *app.get_subcommand(command.group) : app;
        command.arguments.define(*parent.add_subcommand(command.name, command.description), plan);
    }
}

int RunDeviceCommand(const CLI::App& chosen, const GlobalOptions& options, CommandPlan& plan,
                     std::ostream& out, std::ostream& err) {
    // A group's command is the one chosen under it.
    const bool inGroup =
        std::any_of(std::begin(kCommandGroups), std::end(kCommandGroups),
                    [&](const CommandGroup& g) { return chosen.get_name() == g.name; });
    // The group requires exactly one subcommand, so front() is the chosen command.
    const CLI::App& leaf = inGroup ? *chosen.get_subcommands().front() : chosen;
    const std::string group = inGroup ? chosen.get_name() : std::string();
    // The result is dereferenced without an end check, so chosen must be a subcommand that
    // AddDeviceCommands added.
    const DeviceCommand& command = *std::find_if(
        std::begin(kDeviceCommands), std::end(kDeviceCommands), [&](const DeviceCommand& c) {
            // Top-level rows compare against an empty group, so a top-level name cannot match a
            // grouped command of the same name.
            return leaf.get_name() == c.name && group == (c.group ? c.group : "");
        });
    std::string error;
    if (!command.arguments.check(leaf, plan, error)) {
        // For example "settings save: " followed by the check's text.
        err << (inGroup ? group + " " : std::string()) << command.name << ": " << error << '\n';
        return kExitUsage;
    }
    // Warnings from the check are printed after it succeeds and before the device is touched.
    for (const std::string& warning : plan.warnings) {
        err << warning << '\n';
    }
    return RunOnDevice(command, options, plan, out, err);
}

}  // namespace tarvik::cli
