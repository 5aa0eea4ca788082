// What a session reports to its service log, end to end against the virtual
// Wardpost: every login, readout, action, failure and refusal, with the
// values it changed and the SHA-256 of the files it took or left.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/service_log.h"
#include "device/readout_directory.h"
#include "files/sha256.h"
#include "support/every_step_setup.h"
#include "support/local_time_of.h"
#include "support/temp_file.h"
#include "support/virtual_bench.h"

namespace tarvik::test {
namespace {

using sim::CFault;
using Texts = std::vector<std::string>;

constexpr const char* kServicePassword = "#k7p=w";
constexpr const char* kDevicePassword = "wardp0st";  // the default device's
constexpr const char* kNewPassword = "newpass1";
constexpr const char* kSerial = "WD004711";
// The name joins kSerial with the PC's local time that CLogBench sets, 2024-01-31 15:45:05, so
// both tests that read this file depend on that clock.
constexpr const char* kReadoutFile = "WD004711_20240131_154505.txt";
// The default device's feature word 0x0087 and parameters, as a login reads them.
constexpr const char* kDefaultSettings =
    "beaconSensor=1 radarSensor=1 infraredSensor=1 keySensor=0 beaconAlwaysOn=0 "
    "radarAndInfrared=0 out2Pulsed=0 eventsReadout=1 showLeds=0 feature9=0 feature10=0 "
    "feature11=0 pulseWidth=1000 sensorBlinkCount=3 sensorPause=500 keyBlinkCount=2 "
    "keyBlinkPause=400";

// Everything reported, in order, as a history takes it; `order` also hears
// of the end of a readout's other sinks.
class CRecordingServiceLog : public CServiceLog {
public:
    // Each override keeps the record and appends a tag to `order`, so a test can check the
    // sequence of reports against the "sink ended" that CNotingSink appends.
    void RecordLogin(const CLoginRecord& login) override {
        logins.push_back(login);
        order.push_back("login");
    }
    void RecordReadout(const CReadoutRecord& readout) override {
        readouts.push_back(readout);
        order.push_back("readout");
    }
    void RecordAction(const CActionRecord& action) override {
        actions.push_back(action);
        order.push_back("action");
    }

    // Every text field of every record.
    Texts AllTexts() const {
        Texts texts;
        for (const CLoginRecord& login : logins) {
            texts.push_back(login.device.serialNumber);
        }
        for (const CReadoutRecord& r : readouts) {
            texts.insert(texts.end(), {r.serialNumber, r.filePath, r.fileSha256, r.message});
        }
        for (const CActionRecord& a : actions) {
            texts.insert(texts.end(), {a.serialNumber, a.message, a.oldValue, a.newValue,
                                       a.fileName, a.fileSha256});
        }
        return texts;
    }

    // These are filled in report order. CLogBench::LogIn resets them by assigning an empty log,
    // which keeps these same objects alive.
    std::vector<CLoginRecord> logins;
    std::vector<CReadoutRecord> readouts;
    std::vector<CActionRecord> actions;
    Texts order;
};

// A sink beside the readout file, as the history's event sink is.
class CNotingSink : public CEventSink {
public:
    // The sink holds a reference to the log's `order`. `log = {}` clears that vector in place
    // rather than replacing it, so the reference stays valid after CLogBench::LogIn.
    explicit CNotingSink(Texts& order) : m_order(order) {}
    // Begin accepts every readout, and Take claims to have taken every record it was given. Only
    // End leaves a trace.
    bool Begin(const CReadoutStart&) override { return true; }
    std::size_t Take(const std::vector<CEventRecord>& records) override { return records.size(); }
    bool End(bool) override {
        m_order.push_back("sink ended");
        return true;
    }

private:
    Texts& m_order;
};

// Described indexes this with the EServiceAction value cast to a size, so the names must stay in
// the enum's order and there must be one for each action.
const std::array<const char*, 11> kActionNames = {
    "Login",           "CountersRead",     "EventsReadout", "ClockSet",
    "SettingsWritten", "CountersCleared",  "EventsCleared", "PasswordChanged",
    "SoftwareUpdate",  "ModificationSent", "CommandsSent",
};
// Indexed the same way by EActionOutcome.
const std::array<const char*, 3> kOutcomeNames = {"Done", "Failed", "Refused"};

// A record a field a line, so that a failure shows which field differs.
std::string Described(const CActionRecord& a) {
    // A record without `linesSent` prints "none". This keeps "0 lines sent" distinct from "no line
    // count at all".
    return std::string("action: ") + kActionNames[static_cast<std::size_t>(a.action)] +
           "\nserial: " + a.serialNumber +
           "\noutcome: " + kOutcomeNames[static_cast<std::size_t>(a.outcome)] +
           "\nmessage: " + a.message + "\nold: " + a.oldValue + "\nnew: " + a.newValue +
           "\nfile: " + a.fileName + "\nsha256: " + a.fileSha256 +
           "\nlines: " + (a.linesSent ? std::to_string(*a.linesSent) : "none");
}

// Comparing these texts with EXPECT_EQ makes a mismatch print both records field by field.
Texts Described(const std::vector<CActionRecord>& actions) {
    Texts described;
    for (const CActionRecord& action : actions) {
        described.push_back(Described(action));
    }
    return described;
}

// Every expected action is for kSerial. The file name, SHA-256 and line count stay empty unless
// the caller sets them afterwards.
CActionRecord Action(EServiceAction action, EActionOutcome outcome, std::string message,
                     std::string oldValue = {}, std::string newValue = {}) {
    CActionRecord record;
    record.action = action;
    record.serialNumber = kSerial;
    record.outcome = outcome;
    record.message = std::move(message);
    record.oldValue = std::move(oldValue);
    record.newValue = std::move(newValue);
    return record;
}

// Overrides the feature word the device answers with. The default is 0x0087, where bit 0x80 is the
// eighth flag, eventsReadout. WithFeatures(…, 0x007) clears only that flag.
sim::CWardpostProfile WithFeatures(sim::CWardpostProfile profile, std::uint32_t featureWord) {
    profile.parameters[0x260] = featureWord;
    return profile;
}

// The virtual Wardpost with a service log, its PC clock 3 s ahead of the
// device's, and readout files in a directory of their own.
struct CLogBench {
    // The login reads the device clock as 15:45:02 against this PC time of 15:45:05, which gives
    // the drift of -3 s. The service log is attached before any login, so the first login is
    // reported.
    explicit CLogBench(sim::CWardpostProfile profile = sim::DefaultWardpostProfile())
        : bench(std::move(profile)) {
        bench.host.localTime = LocalTimeOf(2024, 1, 31, 15, 45, 5);
        bench.session.Readout().m_readoutDirectory = directory.Path();
        bench.session.SetServiceLog(&log);
        bench.Run(20);
    }
    // Logs in and forgets what that reported.
    void LogIn() {
        ASSERT_TRUE(bench.LogIn());
        // This also empties `order`, so later expectations see only what follows the login.
        log = {};
    }

    // Members are destroyed in reverse order. `bench`, which holds a pointer to `log` and writes
    // into `directory`, therefore goes before both of them.
    CReadoutDirectory directory;
    CRecordingServiceLog log;
    CVirtualBench bench;
};

TEST(ServiceLog, ALoginThatReadTheDeviceReportsAllItRead) {
    CLogBench b;
    ASSERT_TRUE(b.bench.LogIn());
    ASSERT_EQ(b.log.logins.size(), 1u);
    EXPECT_TRUE(b.log.actions.empty());
    // All 17 settings expected in kDefaultSettings come from this login read.
    const CDeviceState& device = b.log.logins[0].device;
    EXPECT_EQ(device.serialNumber, kSerial);
    EXPECT_EQ(device.softwareVersion, 5);
    EXPECT_EQ(device.hardwareVersion, 2);
    EXPECT_EQ(device.batteryMillivolts, 3456u);
    EXPECT_EQ(device.batteryPercent, 85u);
    // 15:45:02 on the device against 15:45:05 on the host gives the -3 s drift checked next.
    EXPECT_EQ(device.clock, (CDeviceClock{2024, 1, 31, 15, 45, 2}));
    EXPECT_EQ(device.clockDriftSeconds, -3);
    EXPECT_EQ(device.counters.beacons, 70123u);
    EXPECT_EQ(device.counters.others, 7u);
    EXPECT_EQ(device.settings.features.Word(), 0x0087u);
    EXPECT_EQ(device.settings.parameters.pulseWidth, 1000u);
    EXPECT_EQ(device.settings.parameters.keyBlinkCount, 2u);
    EXPECT_EQ(device.sensorsFitted, 0x7u);
}

// A failed login adds no login record. It is reported as a failed Login action instead, using the
// serial that the earlier successful login showed.
TEST(ServiceLog, ALoginThatGotNoAnswerIsAFailureOfTheDeviceShown) {
    CLogBench b;
    b.LogIn();
    b.bench.device.InjectFault(CFault::DropAnswer());
    EXPECT_FALSE(b.bench.LogIn());
    EXPECT_TRUE(b.log.logins.empty());
    EXPECT_EQ(Described(b.log.actions),
              Texts{Described(
                  Action(EServiceAction::Login, EActionOutcome::Failed,
                         "The device did not answer the login: if it is in its boot loader, press "
                         "Update."))});
}

TEST(ServiceLog, AReadoutIsReportedOnceItsFileIsClosedWithTheFilesSha256) {
    // In the cancelled case, 200 copies of the first event make the readout long enough that
    // cancelling after Run(100) stops it partway.
    const struct {
        const char* name;
        std::size_t events;
        bool cancel;
    } cases[] = {
        {"complete", 6, false},
        {"cancelled", 200, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim::CWardpostProfile profile = sim::DefaultWardpostProfile();
        profile.events.resize(c.events, profile.events.front());
        CLogBench b(profile);
        // The sink is added before LogIn. LogIn's clear leaves its reference valid, so "sink
        // ended" still lands in `order`.
        b.bench.session.Readout().AddSink(std::make_shared<CNotingSink>(b.log.order));
        b.LogIn();
        b.bench.session.ReadEvents();
        b.bench.Run(100);
        if (c.cancel) {
            b.bench.session.Cancel();
        }
        RunUntilIdle(b.bench);

        // The history's event sink has all the records by the time it hears the end.
        EXPECT_EQ(b.log.order, (Texts{"sink ended", "readout"}));
        ASSERT_EQ(b.log.readouts.size(), 1u);
        const CReadoutRecord& readout = b.log.readouts[0];
        const CReadoutResult& result = b.bench.session.Readout().Result();
        EXPECT_EQ(readout.serialNumber, kSerial);
        EXPECT_EQ(readout.complete, !c.cancel);
        EXPECT_EQ(readout.eventsWritten, result.eventsWritten);
        // A cancelled readout must have written some events but not all of them, and the file
        // still gets reported.
        if (c.cancel) {
            EXPECT_GT(readout.eventsWritten, 0u);
            EXPECT_LT(readout.eventsWritten, c.events);
        } else {
            EXPECT_EQ(readout.eventsWritten, c.events);
        }
        EXPECT_EQ(readout.filePath, b.directory.PathOf(kReadoutFile));
        // The SHA-256 is compared with a hash of the file as it now stands on disk, so it must be
        // taken after the file is closed. It is 64 hex digits.
        EXPECT_EQ(readout.fileSha256, Sha256Hex(b.directory.Read(kReadoutFile)));
        EXPECT_EQ(readout.fileSha256.size(), 64u);
        EXPECT_EQ(readout.message, b.bench.host.statuses.back().lastResult);
        // rfind with position 0 only matches at the start, so this is a prefix check.
        EXPECT_EQ(readout.message.rfind(
                      c.cancel ? "Readout incomplete (cancelled): " : "Readout complete: ", 0),
                  0u);
        EXPECT_TRUE(b.log.actions.empty());
    }
}

TEST(ServiceLog, EachActionIsReportedWithWhatItChanged) {
    // The 10-byte image file gives the "image refused" case a file too short to contain a header.
    const std::string modificationFile = WriteTempFile("changes.mod", kEveryStepModification);
    const std::string imageFile = WriteTempFile("wardpost.bup", EveryStepImageFile());
    const std::string shortImageFile = WriteTempFile("short.bup", "0123456789");
    CActionRecord modification =
        Action(EServiceAction::ModificationSent, EActionOutcome::Done, "Modification file sent.");
    // Only the file's name is reported, not its temporary directory.
    modification.fileName = std::filesystem::path(modificationFile).filename().string();
    modification.fileSha256 = Sha256Hex(kEveryStepModification);
    modification.linesSent = 3;
    CActionRecord update =
        Action(EServiceAction::SoftwareUpdate, EActionOutcome::Done,
               "Update complete: the device is restarting with its new software.", "5");
    update.fileName = std::filesystem::path(imageFile).filename().string();
    update.fileSha256 = Sha256Hex(EveryStepImageFile());
    std::string writtenSettings = kDefaultSettings;
    // 15 and 10 are the lengths of "pulseWidth=1000" and "showLeds=0". The expected new value
    // therefore differs from the old one in just these two settings.
    writtenSettings.replace(writtenSettings.find("pulseWidth=1000"), 15, "pulseWidth=600");
    writtenSettings.replace(writtenSettings.find("showLeds=0"), 10, "showLeds=1");

    const struct {
        const char* name;
        sim::CWardpostProfile profile;
        std::function<void(CVirtualBench&)> command;
        // None: nothing is reported.
        std::optional<CActionRecord> expected;
    } cases[] = {
        {"clock set", sim::DefaultWardpostProfile(),
         [](CVirtualBench& b) {
             b.session.SetClock(Given(CDeviceClock{2026, 12, 15, 10, 42, 7}));
         },
         Action(EServiceAction::ClockSet, EActionOutcome::Done, "Clock set to 2026-12-15 10:42:07.",
                "2024-01-31 15:45:02 (drift -3 s)", "2026-12-15 10:42:07")},
        {"features written", sim::DefaultWardpostProfile(),
         [](CVirtualBench& b) {
             CFeatureSettings settings = b.session.Device().settings;
             settings.features.Set(EFeature::ShowLeds, true);
             settings.parameters.pulseWidth = 600;
             // Writing features asks for the service password. Without one queued, the write would
             // not go through.
             b.host.typedPasswords = {kServicePassword};
             b.session.SetFeatures(Given(settings));
         },
         Action(EServiceAction::SettingsWritten, EActionOutcome::Done, "Features written.",
                kDefaultSettings, writtenSettings)},
        {"counters read", sim::DefaultWardpostProfile(),
         [](CVirtualBench& b) { b.session.ReadCounters(); },
         Action(EServiceAction::CountersRead, EActionOutcome::Done, "Counters read.")},
        {"counters cleared", WithFeatures(sim::DefaultWardpostProfile(), 0x007),
         [](CVirtualBench& b) {
             b.host.confirmAnswers = {true};
             b.session.ClearCounters();
         },
         Action(EServiceAction::CountersCleared, EActionOutcome::Done,
                "Counters and events cleared.")},
        {"password changed", sim::DefaultWardpostProfile(),
         [](CVirtualBench& b) {
             b.host.typedPasswords = {kServicePassword};
             b.host.typedNewPasswords = {{kNewPassword, kNewPassword}};
             b.session.ChangePassword();
         },
         Action(EServiceAction::PasswordChanged, EActionOutcome::Done, "Password changed.")},
        {"software update", EveryStepDevice(),
         [&imageFile](CVirtualBench& b) {
             b.host.updateDialogEntry = CUpdateDialogValues{
                 imageFile, kEveryStepBootPassword, static_cast<std::int32_t>(kEveryStepMagic)};
             b.session.Update();
         },
         update},
        {"modification file sent", sim::DefaultWardpostProfile(),
         [&modificationFile](CVirtualBench& b) {
             b.host.chosenModificationFile = modificationFile;
             b.session.Modify();
         },
         modification},
        {"commands sent", sim::DefaultWardpostProfile(),
         [](CVirtualBench& b) {
             b.host.typedPasswords = {kServicePassword};
             // Only the first two steps carry text. The expected new value lists them one per line
             // with the PS argument masked, and the third step adds nothing.
             b.session.SendGuardedSteps({{false, 0, "SR", 1000, {}, {}},
                                         {false, 0, "PS secret12", 1000, {}, {}},
                                         {true, 0, "", 0, {}, {}}});
         },
         Action(EServiceAction::CommandsSent, EActionOutcome::Done, "Commands sent.", "",
                "SR\nPS ********")},
        {"no answer", sim::DefaultWardpostProfile(),
         [](CVirtualBench& b) {
             // A dropped answer makes the command itself fail. It is reported as Failed, unlike
             // the refusals below.
             b.device.InjectFault(CFault::DropAnswer());
             b.session.ReadCounters();
         },
         Action(EServiceAction::CountersRead, EActionOutcome::Failed,
                "Reading the counters stopped: the device did not answer.")},
        {"refused after login", sim::DefaultWardpostProfile(),
         [](CVirtualBench& b) { b.session.ClearCounters(); },
         Action(EServiceAction::CountersCleared, EActionOutcome::Refused,
                "You must read out and then\r\nclear the events")},
        {"image refused", EveryStepDevice(),
         [&shortImageFile](CVirtualBench& b) {
             b.host.updateDialogEntry =
                 CUpdateDialogValues{shortImageFile, kEveryStepBootPassword,
                                     static_cast<std::int32_t>(kEveryStepMagic)};
             b.session.Update();
         },
         Action(EServiceAction::SoftwareUpdate, EActionOutcome::Refused,
                "Can not read header from file " + shortImageFile)},
        {"update dialog cancelled", EveryStepDevice(), [](CVirtualBench& b) { b.session.Update(); },
         std::nullopt},
        {"invalid value refused", sim::DefaultWardpostProfile(),
         [](CVirtualBench& b) {
             // 2025 is not a leap year, so 29 February is refused before anything is sent.
             b.session.SetClock(Given(CDeviceClock{2025, 2, 29, 0, 0, 0}));
         },
         Action(EServiceAction::ClockSet, EActionOutcome::Refused, "Too many days for the month")},
        {"readout not enabled", WithFeatures(sim::DefaultWardpostProfile(), 0x007),
         [](CVirtualBench& b) { b.session.ReadEvents(); },
         Action(EServiceAction::EventsReadout, EActionOutcome::Refused,
                "This feature is not enabled")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CLogBench b(c.profile);
        b.LogIn();
        c.command(b.bench);
        RunUntilIdle(b.bench);
        // Login and readout reports were cleared by LogIn, and no command here starts a readout,
        // so both must stay empty.
        EXPECT_EQ(Described(b.log.actions), c.expected ? Texts{Described(*c.expected)} : Texts{});
        EXPECT_TRUE(b.log.logins.empty());
        EXPECT_TRUE(b.log.readouts.empty());
    }
}

TEST(ServiceLog, OldValuesAreWhatTheDeviceHeldBeforeEachWrite) {
    CLogBench b;
    b.LogIn();
    CFeatureSettings settings = b.bench.session.Device().settings;
    // `settings` is captured by reference, so each write starts from the one before and changes
    // only pulseWidth.
    const auto write = [&b, &settings](std::uint32_t pulseWidth) {
        settings.parameters.pulseWidth = pulseWidth;
        b.bench.host.typedPasswords = {kServicePassword};
        b.bench.session.SetFeatures(Given(settings));
        RunUntilIdle(b.bench);
    };
    // A write that fails leaves the device as it was.
    b.bench.device.InjectFault(CFault::DropAnswer());
    write(600);
    write(700);
    write(800);
    // Setting the clock to the PC's own time removes the -3 s drift, which the second set then
    // reads as +0 s.
    b.bench.session.SetClock(Given(CDeviceClock{2024, 1, 31, 15, 45, 5}));
    RunUntilIdle(b.bench);
    b.bench.session.SetClock(Given(CDeviceClock{2024, 1, 31, 15, 46, 5}));
    RunUntilIdle(b.bench);

    const auto withPulseWidth = [](const char* value) {
        std::string text = kDefaultSettings;
        return text.replace(text.find("pulseWidth=1000"), 15, std::string("pulseWidth=") + value);
    };
    // There are three settings writes and then two clock sets, in that order.
    ASSERT_EQ(b.log.actions.size(), 5u);
    EXPECT_EQ(b.log.actions[0].outcome, EActionOutcome::Failed);
    EXPECT_EQ(b.log.actions[0].oldValue, kDefaultSettings);
    EXPECT_EQ(b.log.actions[0].newValue, withPulseWidth("600"));
    EXPECT_EQ(b.log.actions[1].outcome, EActionOutcome::Done);
    EXPECT_EQ(b.log.actions[1].oldValue, kDefaultSettings);
    EXPECT_EQ(b.log.actions[1].newValue, withPulseWidth("700"));
    // Old values come from the last successful write (700), not from the failed 600.
    EXPECT_EQ(b.log.actions[2].oldValue, withPulseWidth("700"));
    EXPECT_EQ(b.log.actions[2].newValue, withPulseWidth("800"));
    // The second clock set finds the clock the first one set, on time.
    EXPECT_EQ(b.log.actions[3].oldValue, "2024-01-31 15:45:02 (drift -3 s)");
    EXPECT_EQ(b.log.actions[4].oldValue, "2024-01-31 15:45:05 (drift +0 s)");
    EXPECT_EQ(b.log.actions[4].newValue, "2024-01-31 15:46:05");
}

// Covers the service password, a wrong attempt, the device's password, the new password and a
// command argument. They are checked across every field of every record, including the login made
// after the password change.
TEST(ServiceLog, NoPasswordIsEverReported) {
    CLogBench b;
    b.LogIn();
    // A wrong service password first, then the right one.
    b.bench.host.typedPasswords = {"wrong1", kServicePassword};
    b.bench.host.typedNewPasswords = {{kNewPassword, kNewPassword}};
    b.bench.session.ChangePassword();
    RunUntilIdle(b.bench);
    b.bench.host.typedPasswords = {kServicePassword};
    b.bench.session.SendGuardedSteps(
        {{false, 0, "PS secret12", 1000, {}, {}}, {true, 0, "", 0, {}, {}}});
    RunUntilIdle(b.bench);
    ASSERT_TRUE(b.bench.LogIn());

    // The wrong password leads to no report of its own. Only the change itself and the commands
    // are reported.
    ASSERT_EQ(b.log.actions.size(), 2u);
    EXPECT_EQ(b.log.actions[0].action, EServiceAction::PasswordChanged);
    EXPECT_EQ(b.log.actions[0].outcome, EActionOutcome::Done);
    for (const std::string& text : b.log.AllTexts()) {
        for (const char* secret :
             {kServicePassword, "wrong1", kDevicePassword, kNewPassword, "secret12"}) {
            EXPECT_EQ(text.find(secret), std::string::npos) << secret << " in: " << text;
        }
    }
}

// With no login, no serial is known, so a refusal is shown to the technician but not reported.
TEST(ServiceLog, ARefusalWithNoDeviceNamedOrNothingShownIsNotReported) {
    CLogBench b;
    // No login has named a device.
    EXPECT_EQ(b.bench.session.ReadCounters().refusal, ERefusal::NotLoggedIn);
    EXPECT_EQ(b.bench.session.ReadEvents().refusal, ERefusal::NotLoggedIn);
    EXPECT_EQ(b.bench.host.messages.size(), 2u);
    EXPECT_TRUE(b.log.actions.empty());
    // The technician says no.
    b.LogIn();
    b.bench.host.confirmAnswers = {false};
    // By the "refused after login" case, ClearCounters would otherwise be refused by the device.
    // With this zeroed, it stops at the confirmation instead, which is answered no.
    b.bench.session.Fields().m_eventsReadout = 0;
    EXPECT_EQ(b.bench.session.ClearCounters().refusal, ERefusal::Cancelled);
    // No password is queued, so ChangePassword is also cancelled. The single confirmation shows it
    // asked none.
    EXPECT_EQ(b.bench.session.ChangePassword().refusal, ERefusal::Cancelled);
    b.bench.Run(100);
    EXPECT_TRUE(b.log.actions.empty());
    // Only ClearCounters reached a confirmation.
    EXPECT_EQ(b.bench.host.confirmations.size(), 1u);
}

TEST(ServiceLog, ARefusalOnALaterConnectionIsReportedForTheDeviceShown) {
    CLogBench b;
    b.LogIn();
    // After the replug, the session needs a new login. Run(500) lets the device reattach before
    // the log is cleared.
    b.bench.device.InjectFault(CFault::Replug(100));
    b.bench.session.ReadCounters();
    RunUntilIdle(b.bench);
    b.bench.Run(500);
    ASSERT_TRUE(b.bench.device.IsAttached());
    b.log = {};
    b.bench.session.ReadCounters();
    // The refusal carries the serial of the device from the earlier login, and the device's text
    // keeps its trailing space.
    EXPECT_EQ(Described(b.log.actions),
              Texts{Described(Action(EServiceAction::CountersRead, EActionOutcome::Refused,
                                     "Please do a Login first. "))});
}

}  // namespace
}  // namespace tarvik::test
