/*
 * Checks the password gate in front of protected commands, and the change-password dialog, against
 * a simulated device. The host holds a queue of typed passwords, read one per OK press, and an
 * empty queue means Cancel. A second queue holds new-password pairs for the change dialog. Each
 * test logs in, fills the queues, starts a command, and inspects the messages, the acceptance
 * flag, the commands sent and the password stored in the device. Acceptance lasts until the next
 * login, and only a confirmed PS answer changes the session's copy of the password.
 */
#include <gtest/gtest.h>

#include <deque>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "support/virtual_bench.h"

namespace tarvik::test {
namespace {

using Commands = std::vector<std::string>;
using Messages = std::vector<std::string>;

// Accepted by the gate whatever the device password is, including none, as the gate cases show.
const std::string kServicePassword = "#k7p=w";
const std::string kIncorrect = "Incorrect password!\nPlease try again";
const std::string kAtLeast = "The password must be at least 5 characters.\nPlease try again.";
const std::string kAtMost = "The password must be at most 8 characters.\nPlease try again.";
const std::string kMismatch = "The two passwords do not match.\nPlease try again.";
const std::string kNotOneToken =
    "The password may hold only printable characters\nand no blank or comma.\n"
    "Please try again.";

// Default profile with only the stored password replaced.
sim::CWardpostProfile DeviceWithPassword(const std::string& password) {
    sim::CWardpostProfile profile = sim::DefaultWardpostProfile();
    profile.password = password;
    return profile;
}

// Gate scenario: the password the device holds, the entries typed, whether the gate ends accepted,
// and the messages shown.
struct GateCase {
    const char* name;
    std::string devicePassword;
    std::deque<std::string> typed;  // one entry per OK press; then Cancel
    bool passes;
    Messages messages;
};

void PrintTo(const GateCase& c, std::ostream* out) {
    *out << c.name;
}

class PasswordGateTest : public testing::TestWithParam<GateCase> {};

TEST_P(PasswordGateTest, AcceptsTheDeviceOrTheServicePassword) {
    const GateCase& c = GetParam();
    CVirtualBench bench(DeviceWithPassword(c.devicePassword));
    ASSERT_TRUE(bench.LogIn());
    // Commands sent by the login, so that only the protected command's own commands are counted
    // below.
    const std::size_t before = bench.SentCommands().size();
    bench.host.typedPasswords = c.typed;
    bench.SetFeaturesFromControls();
    bench.Run(500);

    EXPECT_EQ(bench.host.messages, c.messages);
    // Every entry must have been read: the gate keeps asking until an entry passes or the queue
    // runs out.
    EXPECT_TRUE(bench.host.typedPasswords.empty());
    EXPECT_EQ(bench.session.Passwords().m_passwordAccepted, c.passes);
    // A pass sends the six commands of setting the features and copies the controls into the
    // fields once. A refusal sends nothing and copies nothing.
    EXPECT_EQ(bench.SentCommandsAfter(before).size(), c.passes ? 6u : 0u);
    EXPECT_EQ(bench.host.controlsToFields, c.passes ? 1 : 0);
}

// Comparisons are exact and case-sensitive, with no prefix match. An empty entry passes only when
// the device holds no password. Each refused entry shows kIncorrect once and is followed by
// another question.
INSTANTIATE_TEST_SUITE_P(
    Entries, PasswordGateTest,
    testing::Values(
        GateCase{"DevicePassword", "wardp0st", {"wardp0st"}, true, {}},
        GateCase{"ServicePassword", "wardp0st", {kServicePassword}, true, {}},
        GateCase{"ServicePasswordEmptyDevice", "", {kServicePassword}, true, {}},
        GateCase{"ServiceIsCaseSensitive", "wardp0st", {"#K7P=W"}, false, {kIncorrect}},
        GateCase{"DeviceIsCaseSensitive", "wardp0st", {"WARDP0ST"}, false, {kIncorrect}},
        GateCase{"PrefixRefused", "wardp0st", {"wardp0"}, false, {kIncorrect}},
        GateCase{"WrongThenRight", "wardp0st", {"wrong", "wardp0st"}, true, {kIncorrect}},
        GateCase{
            "WrongTwiceThenCancel", "wardp0st", {"wrong", "x"}, false, {kIncorrect, kIncorrect}},
        GateCase{"CancelAtOnce", "wardp0st", {}, false, {}},
        GateCase{"EmptyMatchesEmptyDevice", "", {""}, true, {}},
        GateCase{"EmptyRefusedWhenTheDeviceHasOne", "wardp0st", {""}, false, {kIncorrect}}));

TEST(PasswordGate, AcceptanceLastsUntilTheNextLogin) {
    CVirtualBench bench;
    ASSERT_TRUE(bench.LogIn());
    bench.host.typedPasswords = {"wrong"};
    bench.SetFeaturesFromControls();  // refused, then cancelled
    EXPECT_FALSE(bench.session.Passwords().m_passwordAccepted);

    // A cancelled question is asked again by the next protected command.
    bench.host.typedPasswords = {"wardp0st"};
    // A fresh question, since the cancelled one left no acceptance.
    bench.SetFeaturesFromControls();
    bench.Run(500);
    ASSERT_TRUE(bench.session.Passwords().m_passwordAccepted);

    // Left unread while the acceptance holds.
    bench.host.typedPasswords = {"unused"};
    // Acceptance still holds, so this entry is never asked for.
    bench.SetFeaturesFromControls();
    bench.Run(500);
    bench.session.ChangePassword();  // change dialog cancelled
    bench.Run(100);
    EXPECT_EQ(bench.host.typedPasswords, std::deque<std::string>{"unused"});
    // Only the first refusal's message so far.
    EXPECT_EQ(bench.host.messages, Messages{kIncorrect});

    ASSERT_TRUE(bench.LogIn());
    EXPECT_FALSE(bench.session.Passwords().m_passwordAccepted);
    // The login withdrew acceptance, so this command reads the left-over entry, refuses it, and
    // stops when the queue is empty.
    bench.SetFeaturesFromControls();
    EXPECT_TRUE(bench.host.typedPasswords.empty());
    EXPECT_EQ(bench.host.messages, (Messages{kIncorrect, kIncorrect}));
}

TEST(PasswordGate, ADeviceTooOldToReportItsPasswordStartsWithNone) {
    CVirtualBench bench;
    ASSERT_TRUE(bench.LogIn());
    bench.host.typedPasswords = {"wardp0st"};
    bench.SetFeaturesFromControls();
    bench.Run(500);
    ASSERT_TRUE(bench.session.Passwords().m_passwordAccepted);

    // Another login, now to a device that skips the password step: neither the
    // acceptance nor the earlier device's password carries over.
    sim::CWardpostProfile older = sim::DefaultWardpostProfile();
    older.softwareVersion = 3;
    CVirtualBench oldDevice(older);
    // Copies the first session's accepted state and password into the second session before its
    // login.
    oldDevice.session.Passwords() = bench.session.Passwords();
    ASSERT_TRUE(oldDevice.LogIn());
    EXPECT_FALSE(oldDevice.session.Passwords().m_passwordAccepted);
    oldDevice.host.typedPasswords = {"wardp0st"};
    oldDevice.SetFeaturesFromControls();
    EXPECT_EQ(oldDevice.host.messages, Messages{kIncorrect});
    // Only the login's two commands: the refused command sends nothing.
    EXPECT_EQ(oldDevice.SentCommands(), (Commands{"SR", "VR"}));
}

// New password and confirmation typed into the change dialog, and the refusal expected for them.
struct NewPasswordCase {
    const char* name;
    std::string newPassword;
    std::string confirmation;
    std::string refusal;  // empty: accepted
};

void PrintTo(const NewPasswordCase& c, std::ostream* out) {
    *out << c.name;
}

class NewPasswordTest : public testing::TestWithParam<NewPasswordCase> {};

TEST_P(NewPasswordTest, OnlyAnAcceptedPasswordReachesTheDevice) {
    const NewPasswordCase& c = GetParam();
    CVirtualBench bench;
    ASSERT_TRUE(bench.LogIn());
    const std::size_t before = bench.SentCommands().size();
    // Opens the gate with the service password before the change dialog reads its pair.
    bench.host.typedPasswords = {kServicePassword};
    bench.host.typedNewPasswords = {{c.newPassword, c.confirmation}};
    bench.session.ChangePassword();
    bench.Run(200);

    EXPECT_TRUE(bench.Idle());
    EXPECT_EQ(bench.host.errors, Messages{});
    if (c.refusal.empty()) {
        EXPECT_EQ(bench.host.messages, Messages{});
        // The sent command hides the password behind eight asterisks, even for five characters.
        EXPECT_EQ(bench.SentCommandsAfter(before), Commands{"PS ********"});
        EXPECT_EQ(bench.device.Password(), c.newPassword);
        EXPECT_EQ(bench.session.Passwords().m_devicePassword, c.newPassword);
    } else {
        EXPECT_EQ(bench.host.messages, Messages{c.refusal});
        EXPECT_EQ(bench.SentCommandsAfter(before), Commands{});
        EXPECT_EQ(bench.device.Password(), "wardp0st");
        EXPECT_EQ(bench.session.Passwords().m_devicePassword, "wardp0st");
    }
}

// Length is checked before the match, so four characters with a longer confirmation report
// kAtLeast. Length counts characters, not bytes, so eight two-byte characters fail only the
// printable-character rule. Blanks, commas, tabs, control bytes and 0x7F are refused even when
// both entries match.
INSTANTIATE_TEST_SUITE_P(
    Entries, NewPasswordTest,
    testing::Values(NewPasswordCase{"Five", "abcde", "abcde", ""},
                    NewPasswordCase{"Eight", "abcdefgh", "abcdefgh", ""},
                    NewPasswordCase{"Punctuation", "#k7p=w!~", "#k7p=w!~", ""},
                    NewPasswordCase{"Four", "abcd", "abcd", kAtLeast},
                    NewPasswordCase{"Empty", "", "", kAtLeast},
                    NewPasswordCase{"FourWithLongConfirmation", "abcd", "abcdefgh", kAtLeast},
                    NewPasswordCase{"Nine", "abcdefghi", "abcdefghi", kAtMost},
                    NewPasswordCase{"SameLengthDifferent", "abcde", "abcdf", kMismatch},
                    NewPasswordCase{"CaseDiffers", "abcde", "ABCDE", kMismatch},
                    NewPasswordCase{"ConfirmationLonger", "abcde", "abcdef", kMismatch},
                    NewPasswordCase{"Blank", "abc defg", "abc defg", kNotOneToken},
                    NewPasswordCase{"LeadingBlank", " abcdef", " abcdef", kNotOneToken},
                    NewPasswordCase{"Comma", "abc,defg", "abc,defg", kNotOneToken},
                    NewPasswordCase{"Tab", "abc\tdefg", "abc\tdefg", kNotOneToken},
                    NewPasswordCase{"ControlCharacter",
                                    "abc\x01"
                                    "defg",
                                    "abc\x01"
                                    "defg",
                                    kNotOneToken},
                    NewPasswordCase{"Delete",
                                    "abc\x7F"
                                    "defg",
                                    "abc\x7F"
                                    "defg",
                                    kNotOneToken},
                    // Five characters typed, six bytes: counted as five, but not printable ASCII.
                    NewPasswordCase{"NonAscii", "abcd\xC3\xA9", "abcd\xC3\xA9", kNotOneToken},
                    NewPasswordCase{"EightNonAscii",
                                    "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
                                    "\xC3\xA9\xC3\xA9\xC3\xA9",
                                    "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
                                    "\xC3\xA9",
                                    kNotOneToken}));

TEST(ChangePassword, DialogStaysOpenUntilAnAcceptableEntry) {
    CVirtualBench bench;
    ASSERT_TRUE(bench.LogIn());
    bench.host.typedPasswords = {"wardp0st"};
    // Each refused pair shows its message and the dialog reads the next one. The third pair is
    // accepted.
    bench.host.typedNewPasswords = {{"abcd", "abcd"}, {"abcde", "abcdx"}, {"newpass1", "newpass1"}};
    bench.session.ChangePassword();
    bench.Run(200);
    EXPECT_EQ(bench.host.messages, (Messages{kAtLeast, kMismatch}));
    EXPECT_EQ(bench.device.Password(), "newpass1");
}

TEST(ChangePassword, TheNewPasswordHoldsOnceTheDeviceAnswered) {
    CVirtualBench bench;
    ASSERT_TRUE(bench.LogIn());
    bench.host.typedPasswords = {"wardp0st"};
    bench.host.typedNewPasswords = {{"newpass1", "newpass1"}};
    bench.session.ChangePassword();
    // The session keeps the old password until the device answers.
    EXPECT_EQ(bench.session.Passwords().m_devicePassword, "wardp0st");  // not answered yet
    bench.Run(100);
    EXPECT_TRUE(bench.Idle());
    EXPECT_EQ(bench.host.messages, Messages{});
    EXPECT_EQ(bench.device.Password(), "newpass1");
    EXPECT_EQ(bench.session.Passwords().m_devicePassword, "newpass1");
    EXPECT_TRUE(bench.session.Engine().Succeeded());
    EXPECT_EQ(bench.SentCommands().back(), "PS ********");
    // No trace line may hold the new password in clear.
    for (const std::string& line : bench.host.traces) {
        EXPECT_EQ(line.find("newpass1"), std::string::npos) << line;
    }

    // The next login reads it back, and it opens the gate; the old one no longer does.
    ASSERT_TRUE(bench.LogIn());
    EXPECT_EQ(bench.session.Passwords().m_devicePassword, "newpass1");
    // The old password is refused once, then the new one passes.
    bench.host.typedPasswords = {"wardp0st", "newpass1"};
    bench.SetFeaturesFromControls();
    EXPECT_EQ(bench.host.messages, Messages{kIncorrect});
    EXPECT_TRUE(bench.session.Passwords().m_passwordAccepted);
}

TEST(ChangePassword, RefusedStartKeepsTheOldPassword) {
    CVirtualBench bench;
    ASSERT_TRUE(bench.LogIn());
    bench.host.typedPasswords = {"wardp0st"};
    bench.host.typedNewPasswords = {{"newpass1", "newpass1"}};
    // Reading the counters is still running when the change is asked for, so the change is refused
    // at once.
    bench.session.ReadCounters();
    bench.session.ChangePassword();
    EXPECT_EQ(bench.host.messages,
              Messages{"Sequence 3 is active.\nSequence 2 not started\n"
                       "Reading the counters is under way: wait for it to end."});
    bench.Run(200);
    EXPECT_TRUE(bench.Idle());
    EXPECT_EQ(bench.device.Password(), "wardp0st");
    EXPECT_EQ(bench.session.Passwords().m_devicePassword, "wardp0st");
    // The counter read's WG is the last command sent: no PS went out.
    EXPECT_EQ(bench.SentCommands().back(), "WG");
}

TEST(ChangePassword, UnansweredChangeKeepsTheOldPassword) {
    // Three ways a change goes unconfirmed: no answer, an answer id the change does not expect,
    // and a known answer belonging to another command. Each shows its own message.
    const std::vector<std::pair<sim::CFault, std::string>> faults = {
        {sim::CFault::DropAnswer(), "Action terminated due to USB interface timeout"},
        {sim::CFault::AnswerWithId(14), "Illegal response from\r\nPS ********"},
        // Another answer the tool knows (here SR's) is no confirmation either.
        {sim::CFault::AnswerWithId(18),
         "The device did not confirm the new password.\nIt may still hold the old one."},
    };
    for (const auto& [fault, message] : faults) {
        CVirtualBench bench;
        ASSERT_TRUE(bench.LogIn());
        bench.host.typedPasswords = {"wardp0st"};
        bench.host.typedNewPasswords = {{"newpass1", "newpass1"}};
        bench.device.InjectFault(fault);
        bench.session.ChangePassword();
        // Long enough for the dropped answer to time out.
        bench.Run(1500);
        EXPECT_TRUE(bench.Idle());
        EXPECT_EQ(bench.host.messages, Messages{message});
        // Without a confirmed answer, the session keeps the old password and the engine does not
        // report success.
        EXPECT_EQ(bench.session.Passwords().m_devicePassword, "wardp0st");
        EXPECT_FALSE(bench.session.Engine().Succeeded());
    }
}

}  // namespace
}  // namespace tarvik::test
