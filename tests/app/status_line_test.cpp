// The status line: what it says of the device, of what runs and of what the
// last command did, from the text of a status to the session that keeps it
// current against the virtual Wardpost.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/session_status.h"
#include "device/clock_drift.h"
#include "device/count_text.h"
#include "device/field_view.h"
#include "device/readout_directory.h"
#include "support/local_time_of.h"
#include "support/temp_file.h"
#include "support/virtual_bench.h"
#include "update/update_image_file.h"

namespace tarvik::test {
namespace {

using Messages = std::vector<std::string>;
using sim::CFault;

// StatusLineText writes the device sentence first. While connected it adds the clock drift. On a
// second line it puts the progress if there is one, otherwise the activity with an ellipsis,
// otherwise the last result.
TEST(StatusLineText, SaysTheDeviceThenWhatRunsOrWasDone) {
    const auto status = [](EConnection connection, const char* device, bool loggedIn) {
        CSessionStatus s;
        s.connection = connection;
        s.shownDevice = device;
        s.loggedIn = loggedIn;
        return s;
    };
    // Works on its own copy of the status, so each case changes only what its lambda sets.
    const auto with = [](CSessionStatus s, const std::function<void(CSessionStatus&)>& change) {
        change(s);
        return s;
    };
    const CSessionStatus in = status(EConnection::Device, "WD004711", true);
    const struct {
        const char* name;
        CSessionStatus status;
        const char* text;
    } cases[] = {
        {"nothing yet", CSessionStatus{}, "No device connected."},
        {"connected", status(EConnection::Device, "", false),
         "Device connected: press Login to read it."},
        {"another connection, old fields", status(EConnection::Device, "WD004711", false),
         "Device connected: press Login to read it. The greyed fields show WD004711 as last "
         "read."},
        {"logged in", in, "WD004711 logged in."},
        {"unplugged", with(in, [](auto& s) { s.connection = EConnection::None; }),
         "WD004711 disconnected: the greyed fields show it as last read."},
        {"gone before a login", status(EConnection::None, "WD004711", false),
         "No device connected. The greyed fields show WD004711 as last read."},
        {"boot loader", status(EConnection::BootLoader, "", false), "Device in its boot loader."},
        {"last result", with(in, [](auto& s) { s.lastResult = "Counters read."; }),
         "WD004711 logged in.\nCounters read."},
        {"running with progress",
         with(in,
              [](auto& s) {
                  // Progress wins over both the activity and the last result when all three are
                  // set.
                  s.lastResult = "Counters read.";
                  s.activity = "Reading events";
                  s.progress = "Reading events: 4,200 of 20,000";
              }),
         "WD004711 logged in.\nReading events: 4,200 of 20,000"},
        {"running without progress", with(in, [](auto& s) { s.activity = "Setting the clock"; }),
         "WD004711 logged in.\nSetting the clock…"},
        {"clock behind", with(in, [](auto& s) { s.clockDrift = -3; }),
         "WD004711 logged in. Device clock 3 s behind the PC."},
        {"clock on time", with(in, [](auto& s) { s.clockDrift = 0; }),
         "WD004711 logged in. Device clock agrees with the PC."},
        {"clock minutes ahead", with(in, [](auto& s) { s.clockDrift = 90; }),
         "WD004711 logged in. Device clock 90 s (about 2 min) ahead of the PC."},
        {"clock a day ahead", with(in, [](auto& s) { s.clockDrift = 86400; }),
         "WD004711 logged in. Device clock 86,400 s (about 1 day) ahead of the PC."},
        {"clock days behind", with(in, [](auto& s) { s.clockDrift = -200000; }),
         "WD004711 logged in. Device clock 200,000 s (about 2 days) behind the PC."},
        // A clock known from a login is not told of a device that has gone.
        {"drift of a device gone",
         with(in,
              [](auto& s) {
                  s.connection = EConnection::None;
                  s.clockDrift = 5;
              }),
         "WD004711 disconnected: the greyed fields show it as last read."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StatusLineText(c.status), c.text);
    }
    // Fields count as current only while the device is connected and logged in; a connection
    // without a login, or a device gone, greys them.
    EXPECT_TRUE(in.FieldsCurrent());
    EXPECT_FALSE(status(EConnection::Device, "WD004711", false).FieldsCurrent());
    EXPECT_FALSE(with(in, [](auto& s) { s.connection = EConnection::None; }).FieldsCurrent());
}

// Drift is device minus PC, counted through real calendar days.
TEST(ClockDrift, CountsSecondsAcrossDaysMonthsAndYears) {
    const struct {
        const char* name;
        CDeviceClock device;
        std::tm pc;
        std::int64_t drift;
    } cases[] = {
        {"same second", {2024, 1, 31, 15, 45, 2}, LocalTimeOf(2024, 1, 31, 15, 45, 2), 0},
        {"behind", {2024, 1, 31, 15, 45, 2}, LocalTimeOf(2024, 1, 31, 15, 45, 5), -3},
        {"over a leap day", {2024, 3, 1, 0, 0, 1}, LocalTimeOf(2024, 2, 28, 23, 59, 59), 86402},
        {"over a new year", {2025, 1, 1, 0, 0, 0}, LocalTimeOf(2024, 12, 31, 23, 0, 0), 3600},
        {"a year behind",
         {2025, 6, 14, 9, 30, 0},
         LocalTimeOf(2026, 6, 14, 9, 30, 0),
         -365 * 86400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ClockDriftSeconds(c.device, c.pc), c.drift);
    }
}

// The default device's clock, 31 January 2024 15:45:02, three seconds behind the PC.
void SetPcTime(CVirtualBench& bench) {
    // Device 15:45:02 against PC 15:45:05 gives the −3 s in kLoggedIn, and the readout file takes
    // the PC's 154505.
    bench.host.localTime = LocalTimeOf(2024, 1, 31, 15, 45, 5);
}

constexpr const char* kLoggedIn = "WD004711 logged in. Device clock 3 s behind the PC.";
constexpr const char* kReadoutFile = "WD004711_20240131_154505.txt";
constexpr const char* kServicePassword = "#k7p=w";

// The virtual Wardpost with readout files going into a directory of their own.
struct CStatusBench {
    // The directory member is declared before the bench, so it is built first and destroyed last.
    // Run(20) lets the session see the device before any test step.
    explicit CStatusBench(sim::CWardpostProfile profile = sim::DefaultWardpostProfile())
        : bench(std::move(profile)) {
        SetPcTime(bench);
        bench.session.Readout().m_readoutDirectory = directory.Path();
        bench.Run(20);
    }

    void LogIn() { EXPECT_TRUE(bench.LogIn()); }
    // What the status line shows now.
    std::string Shown() const {
        // Empty string until the session has published a status.
        return bench.host.statuses.empty() ? std::string()
                                           : StatusLineText(bench.host.statuses.back());
    }
    // The readout file's line in the status.
    std::string InFile(const std::string& events) const {
        // Builds the "N events in <path>." tail that incomplete readouts show.
        return events + " in " + directory.PathOf(kReadoutFile) + ".";
    }

    CReadoutDirectory directory;
    CVirtualBench bench;
};

// Each case logs in on a fresh bench, runs one command, gives it 5000 ticks and requires the bench
// idle. The "%s" in an expected text stands for the readout file's path.
TEST(StatusLine, EachCommandSaysWhatItDid) {
    const std::string modFile = WriteTempFile("status.mod", "SR\n");
    const struct {
        const char* name;
        std::function<void(CVirtualBench&)> command;
        std::string shown;
    } cases[] = {
        {"login", [](CVirtualBench&) {}, std::string(kLoggedIn) + "\nLogin complete."},
        {"counters", [](CVirtualBench& b) { b.session.ReadCounters(); },
         std::string(kLoggedIn) + "\nCounters read."},
        // The drift is now the set clock's, against the PC's 2024-01-31 15:45:05.
        {"clock",
         [](CVirtualBench& b) {
             // Against PC 2024-01-31 15:45:05 this is 1049 days less 5 h 2 min 58 s: 90,633,600 −
             // 18,178 = 90,615,422 s, about 1,049 days.
             b.session.SetClock(Given(CDeviceClock{2026, 12, 15, 10, 42, 7}));
         },
         "WD004711 logged in. Device clock 90,615,422 s (about 1,049 days) ahead of the PC.\n"
         "Clock set to 2026-12-15 10:42:07."},
        {"features",
         [](CVirtualBench& b) {
             b.host.typedPasswords = {kServicePassword};
             b.session.SetFeatures(Given(FeatureSettingsOf(b.session.Fields())));
         },
         std::string(kLoggedIn) + "\nFeatures written."},
        {"password",
         [](CVirtualBench& b) {
             b.host.typedPasswords = {kServicePassword};
             b.host.typedNewPasswords = {{"newpass1", "newpass1"}};
             b.session.ChangePassword();
         },
         std::string(kLoggedIn) + "\nPassword changed."},
        {"modification",
         [&modFile](CVirtualBench& b) {
             b.host.chosenModificationFile = modFile;
             b.session.Modify();
         },
         std::string(kLoggedIn) + "\nModification file sent."},
        {"readout", [](CVirtualBench& b) { b.session.ReadEvents(); },
         std::string(kLoggedIn) + "\nReadout complete: 6 events in %s."},
        {"events clear",
         [](CVirtualBench& b) {
             // The clear follows a finished readout and a queued yes to its confirmation.
             b.session.ReadEvents();
             b.Run(2000);
             b.host.confirmAnswers = {true};
             b.session.ClearEvents();
         },
         std::string(kLoggedIn) + "\nCounters and events cleared."},
        {"no answer",
         [](CVirtualBench& b) {
             // The dropped answer makes the counter read stop, and the status names the reason.
             b.device.InjectFault(CFault::DropAnswer());
             b.session.ReadCounters();
         },
         std::string(kLoggedIn) + "\nReading the counters stopped: the device did not answer."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CStatusBench status;
        status.LogIn();
        c.command(status.bench);
        status.bench.Run(5000);
        EXPECT_TRUE(status.bench.Idle());
        std::string shown = c.shown;
        // Swaps the two-character placeholder for the real path, which is only known once the
        // bench's directory exists.
        if (const auto file = shown.find("%s"); file != std::string::npos) {
            shown.replace(file, 2, status.directory.PathOf(kReadoutFile));
        }
        EXPECT_EQ(status.Shown(), shown);
    }
}

// Pads the default events with copies of the first, so a readout takes long enough to interrupt.
sim::CWardpostProfile WithEvents(std::size_t count) {
    sim::CWardpostProfile profile = sim::DefaultWardpostProfile();
    profile.events.resize(count, profile.events.front());
    return profile;
}

TEST(StatusLine, AnIncompleteReadoutSaysWhy) {
    const struct {
        const char* name;
        std::function<void(CVirtualBench&)> stop;
        const char* deviceLine;
        const char* why;
    } cases[] = {
        {"cancelled", [](CVirtualBench& b) { b.session.Cancel(); }, kLoggedIn, "cancelled"},
        {"no answer", [](CVirtualBench& b) { b.device.InjectFault(CFault::DropAnswer()); },
         kLoggedIn, "the device did not answer"},
        {"unplugged", [](CVirtualBench& b) { b.device.InjectFault(CFault::Disconnect()); },
         "WD004711 disconnected: the greyed fields show it as last read.",
         "the device was unplugged"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Run(100) into a 200-event readout, then the stop is applied.
        CStatusBench status(WithEvents(200));
        status.LogIn();
        status.bench.session.ReadEvents();
        status.bench.Run(100);
        c.stop(status.bench);
        status.bench.Run(5000);
        const CReadoutResult& result = status.bench.session.Readout().Result();
        // Requiring more than one and fewer than 200 events written proves the cut came
        // mid-readout and the count shown is the real partial one.
        ASSERT_GT(result.eventsWritten, 1u);
        ASSERT_LT(result.eventsWritten, 200u);
        EXPECT_EQ(status.Shown(),
                  std::string(c.deviceLine) + "\nReadout incomplete (" + c.why +
                      "): " + status.InFile(std::to_string(result.eventsWritten) + " events"));
    }
}

TEST(StatusLine, ARunningReadoutShowsHowFarItIsAndWhatToDo) {
    // Its progress is measured against the counters' total.
    sim::CWardpostProfile profile = WithEvents(2000);
    // Progress is measured against the counters' total, so the first counter is set to match the
    // 2000 events.
    profile.counters = {2000, 0, 0, 0, 0, 0, 0, 0};
    CStatusBench status(profile);
    status.LogIn();
    status.bench.session.ReadEvents();
    status.bench.Run(300);
    const std::uint32_t read = status.bench.session.Readout().m_eventsReadCount;
    ASSERT_GT(read, 0u);
    ASSERT_LT(read, 2000u);
    // CountText adds thousands separators, so 2000 shows as "2,000".
    EXPECT_EQ(status.Shown(),
              std::string(kLoggedIn) + "\nReading events: " + CountText(read) + " of 2,000");
    // Another command meanwhile is told what runs, in words, beside the numbers.
    status.bench.session.ReadCounters();
    EXPECT_EQ(status.bench.host.messages,
              Messages{"Sequence 5 is active.\nSequence 3 not started\n"
                       "Reading events is under way: wait for it to end or cancel it."});
}

TEST(StatusLine, FollowsTheDeviceOnAndOffTheBus) {
    CStatusBench status;
    CVirtualBench& bench = status.bench;
    EXPECT_EQ(status.Shown(), "Device connected: press Login to read it.");
    bench.session.Login();
    EXPECT_EQ(status.Shown(), "Device connected: press Login to read it.\nLogging in…");
    bench.Run(1000);
    EXPECT_EQ(status.Shown(), std::string(kLoggedIn) + "\nLogin complete.");
    EXPECT_TRUE(bench.host.statuses.back().FieldsCurrent());

    // The last result "Login complete." stays on the second line through detach and reattach; only
    // the device sentence changes.
    bench.device.Detach();
    bench.Run(20);
    EXPECT_EQ(status.Shown(),
              "WD004711 disconnected: the greyed fields show it as last read.\nLogin complete.");
    EXPECT_FALSE(bench.host.statuses.back().FieldsCurrent());

    bench.device.Reattach();
    bench.Run(20);
    EXPECT_EQ(status.Shown(),
              "Device connected: press Login to read it. The greyed fields show WD004711 as last "
              "read.\nLogin complete.");
}

// A command for a device that has gone says so once, and opens no window.
TEST(StatusLine, CommandsWithoutTheDeviceSayItOnce) {
    const std::string modFile = WriteTempFile("gone.mod", "SR\n");
    const struct {
        const char* name;
        std::function<CCommandOutcome(CVirtualBench&)> command;
    } cases[] = {
        {"login", [](CVirtualBench& b) { return b.session.Login(); }},
        {"counters", [](CVirtualBench& b) { return b.session.ReadCounters(); }},
        {"clock", [](CVirtualBench& b) { return b.session.SetClock(Given(CDeviceClock{})); }},
        {"readout", [](CVirtualBench& b) { return b.session.ReadEvents(); }},
        {"features",
         [](CVirtualBench& b) {
             return b.session.SetFeatures(Given(FeatureSettingsOf(b.session.Fields())));
         }},
        {"password", [](CVirtualBench& b) { return b.session.ChangePassword(); }},
        {"modify",
         [&modFile](CVirtualBench& b) {
             b.host.chosenModificationFile = modFile;
             return b.session.Modify();
         }},
        {"update",
         [](CVirtualBench& b) {
             b.host.updateDialogEntry = CUpdateDialogValues{};
             return b.session.Update();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CStatusBench status;
        status.LogIn();
        CVirtualBench& bench = status.bench;
        // A password is queued only to show that none is taken: the queue still holds one after
        // the command.
        bench.host.typedPasswords = {kServicePassword};
        bench.device.Detach();
        bench.Run(20);
        // Commands sent before the refused call; the count must not grow.
        const std::size_t sent = bench.SentCommands().size();
        EXPECT_EQ(c.command(bench).refusal, ERefusal::NoDevice);
        bench.Run(2000);
        EXPECT_EQ(bench.host.messages, Messages{"No USB device connected."});
        EXPECT_EQ(bench.host.typedPasswords.size(), 1u);  // no password asked
        EXPECT_EQ(bench.SentCommands().size(), sent);
    }
}

TEST(StatusLine, AnUpdateSaysTheDeviceRestarts) {
    CStatusBench status;
    status.LogIn();
    CVirtualBench& bench = status.bench;
    // A 400-byte image with a header built for it, loaded through the update dialog's file, number
    // and key values.
    const std::vector<std::uint8_t> image = ImageBytes(400);
    const UpdateImageHeader header = ValidHeaderFor(image, 0x1234);
    bench.host.updateDialogEntry = CUpdateDialogValues{
        WriteTempFile("status.bup", UpdateImageFileBytes(header, image)), 271828, 0x1234};
    bench.session.Update();
    bench.Run(10'000);
    ASSERT_EQ(bench.host.messages, Messages{"Update completed successfully"});
    bool loadingShown = false;
    for (const CSessionStatus& shown : bench.host.statuses) {
        // The rfind from position 0 is a prefix test, and the 0 % exclusion requires real progress
        // to have been shown while in the boot loader.
        loadingShown |= shown.connection == EConnection::BootLoader &&
                        shown.progress.rfind("Loading software: ", 0) == 0 &&
                        shown.progress != "Loading software: 0 %";
    }
    EXPECT_TRUE(loadingShown);
    // Off the bus while it restarts, which is no surprise.
    bool restartShown = false;
    for (const CSessionStatus& shown : bench.host.statuses) {
        // While the device is off the bus after the update, the second line says it is restarting.
        restartShown |= StatusLineText(shown) ==
                        "No device connected. The greyed fields show WD004711 as last read.\n"
                        "Update complete: the device is restarting with its new software.";
    }
    EXPECT_TRUE(restartShown);
    // Back on the line, the restart is over.
    bench.Run(5000);
    EXPECT_EQ(status.Shown(),
              "Device connected: press Login to read it. The greyed fields show WD004711 as "
              "last read.\nUpdate complete: the device restarted with its new software.");
}

TEST(StatusLine, ALoginWithoutAnAnswerPointsToTheBootLoader) {
    sim::CWardpostProfile profile = sim::DefaultWardpostProfile();
    // A device in its boot loader does not answer the login, and the status points the user to
    // Update.
    profile.inBootLoader = true;
    CStatusBench status(profile);
    status.bench.session.Login();
    status.bench.Run(5000);
    EXPECT_EQ(status.Shown(),
              "Device connected: press Login to read it.\nThe device did not answer the login: "
              "if it is in its boot loader, press Update.");
}

}  // namespace
}  // namespace tarvik::test
