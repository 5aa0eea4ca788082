#include "update/update_sequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

#include "engine/timer_ids.h"
#include "support/temp_file.h"
#include "support/virtual_bench.h"
#include "update/update_image_file.h"

namespace tarvik::test {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Commands = std::vector<std::string>;
using sim::CFault;

constexpr std::uint32_t kMagic = 0x1234;
constexpr std::int32_t kBootPassword = 271828;  // the default device's
constexpr std::uint32_t kApplicationStart = 0x00104000;
constexpr std::uint32_t kApplicationEnd = 0x00140000;
constexpr const char* kCompleted = "Update completed successfully";
constexpr const char* kTimeout = "Action terminated due to USB interface timeout";
constexpr const char* kLeftInBootLoader =
    "The device was left in its boot loader without complete software.\n"
    "Run the update again with the same file to recover it.\n"
    "In a new run of the window: Login (it gets no answer), then Update, and OK when asked "
    "whether the device is in its boot loader.\n"
    "In a new run of the command line: tarvik-cli update FILE --in-boot-loader --boot-password N "
    "--magic N";
constexpr const char* kLoginFirst =
    "Please do a Login first. \nThe update needs the device's software version, which the "
    "login reads.";
constexpr const char* kBootLoaderQuestionCaption = "Update a device in its boot loader";

sim::CWardpostProfile DeviceTaking(std::uint8_t bytesPerCommand) {
    sim::CWardpostProfile profile = sim::DefaultWardpostProfile();
    profile.bootLoader.bytesPerCommand = bytesPerCommand;
    return profile;
}

// An image the default device takes, to be written at `startAddress`.
struct CImage {
    explicit CImage(std::size_t size, std::uint32_t startAddress = kApplicationStart)
        : bytes(ImageBytes(size)), header(ValidHeaderFor(bytes, kMagic, startAddress)) {}

    Bytes bytes;
    UpdateImageHeader header;
};

// Flash as the boot loader should hold it after the image was written.
std::map<std::uint32_t, std::uint8_t> FlashOf(const CImage& image) {
    std::map<std::uint32_t, std::uint8_t> flash;
    for (std::size_t i = 0; i < image.bytes.size(); ++i) {
        flash[image.header.startAddress + static_cast<std::uint32_t>(i)] = image.bytes[i];
    }
    return flash;
}

// The data bytes of a UD command text.
std::size_t DataBytesOf(const std::string& command) {
    return (command.size() - std::string("UD  000000000").size()) / 3;
}

class UpdateSequenceTest : public testing::Test {
protected:
    CVirtualBench& Bench() { return *m_bench; }

    // A device of its own for the rest of the test.
    void UseDevice(sim::CWardpostProfile profile) {
        m_bench = std::make_unique<CVirtualBench>(std::move(profile));
    }

    // The login readout tells the tool the device's software version, which
    // the steps after UC need.
    void Login() {
        Bench().Run(kPollPeriodMs);
        Bench().session.Login();
        Bench().Run(1000);
        ASSERT_TRUE(Bench().session.Fields().m_loggedIn);
        m_loginCommands = Bench().SentCommands().size();
    }

    void StartUpdate(const CImage& image, std::int32_t password = kBootPassword) {
        const std::string path =
            WriteTempFile("image.bup", UpdateImageFileBytes(image.header, image.bytes));
        Bench().host.updateDialogEntry = CUpdateDialogValues{path, password, kMagic};
        Bench().session.Update();
    }

    // Commands sent since the login.
    Commands UpdateCommands() const {
        const Commands sent = m_bench->SentCommands();
        return Commands(sent.begin() + static_cast<std::ptrdiff_t>(m_loginCommands), sent.end());
    }

    Commands DataCommands() const {
        Commands data;
        for (const std::string& command : UpdateCommands()) {
            if (command.rfind("UD", 0) == 0) {
                data.push_back(command);
            }
        }
        return data;
    }

    // Runs until the tool has sent `count` UD commands.
    void RunUntilDataCommands(std::size_t count) {
        for (int ms = 0; ms < 10'000 && DataCommands().size() < count; ++ms) {
            Bench().Run(1);
        }
        ASSERT_EQ(DataCommands().size(), count);
    }

    // Whatever way the update ended, nothing of it is left behind.
    void ExpectCleanedUp() {
        EXPECT_TRUE(Bench().Idle());
        EXPECT_EQ(Bench().session.Engine().Succeeded(),
                  Bench().host.messages == Commands{kCompleted});
        EXPECT_TRUE(Bench().session.SoftwareUpdate().m_updateImage.empty());
        EXPECT_FALSE(Bench().session.SoftwareUpdate().m_updateProgressShown);
        EXPECT_FALSE(Bench().host.progressShown[EProgressWindow::Update]);
    }

private:
    std::unique_ptr<CVirtualBench> m_bench = std::make_unique<CVirtualBench>();
    std::size_t m_loginCommands = 0;
};

TEST_F(UpdateSequenceTest, ImagesOfEverySizeArriveInFlashByteForByte) {
    const struct {
        std::size_t size;
        std::uint8_t bytesPerCommand;
        std::size_t bytesInEachDataCommand;
    } cases[] = {
        {1, 16, 16},  {31, 16, 16},   {32, 16, 16},  {33, 16, 16},
        {40, 16, 16}, {1000, 32, 32}, {100, 64, 32},  // a UD command carries no more than 32 bytes
        {5, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " bytes, " << int(c.bytesPerCommand));
        UseDevice(DeviceTaking(c.bytesPerCommand));
        Login();
        const CImage image(c.size);
        StartUpdate(image);
        Bench().Run(10'000);
        EXPECT_EQ(Bench().host.messages, Commands{kCompleted});
        EXPECT_EQ(Bench().device.Flash(), FlashOf(image));
        const Commands data = DataCommands();
        ASSERT_EQ(data.size(), (c.size + c.bytesInEachDataCommand - 1) / c.bytesInEachDataCommand);
        for (std::size_t i = 0; i + 1 < data.size(); ++i) {
            EXPECT_EQ(DataBytesOf(data[i]), c.bytesInEachDataCommand) << data[i];
        }
        EXPECT_EQ(UpdateCommands().back(), "UE");
        ExpectCleanedUp();
    }
}

TEST_F(UpdateSequenceTest, ApplicationAreaAboveA0000000IsWrittenToo) {
    // An address whose first hexadecimal digit is a letter still goes out.
    sim::CWardpostProfile profile = DeviceTaking(16);
    profile.bootLoader.bootLoaderStart = 0x9FFF0000;
    profile.bootLoader.bootLoaderSize = 0x10000;
    profile.bootLoader.applicationStart = 0xA0000000;
    profile.bootLoader.applicationSize = 0x10000;
    UseDevice(profile);
    Login();
    const CImage image(40, 0xA0000000);
    StartUpdate(image);
    Bench().Run(10'000);
    EXPECT_EQ(Bench().host.messages, Commands{kCompleted});
    EXPECT_EQ(Bench().device.Flash(), FlashOf(image));
    EXPECT_EQ(DataCommands().front().substr(0, 13), "UD  0a0000000");
}

TEST_F(UpdateSequenceTest, FortyBytesGoInThreeCommandsWithProgress) {
    UseDevice(DeviceTaking(16));
    Login();
    const CImage image(40);
    StartUpdate(image);
    Bench().Run(10'000);
    Commands expected = {"UC", "UC"};
    char us[48];
    std::snprintf(us, sizeof us, "US  00104000 00000028 %04x", unsigned{image.header.checksum});
    expected.push_back(us);
    for (std::uint32_t first = 0; first < 40; first += 16) {
        char text[16];
        std::snprintf(text, sizeof text, "UD  0%08x", kApplicationStart + first);
        std::string ud = text;
        for (std::uint32_t i = first; i < std::min<std::uint32_t>(first + 16, 40); ++i) {
            std::snprintf(text, sizeof text, " %02X", unsigned{image.bytes[i]});
            ud += text;
        }
        expected.push_back(ud);
    }
    expected.push_back("UE");
    EXPECT_EQ(UpdateCommands(), expected);
    EXPECT_EQ(Bench().host.progress[EProgressWindow::Update], (std::vector<int>{40, 80, 100}));
    EXPECT_EQ(Bench().host.progressTexts[EProgressWindow::Update],
              (std::vector<std::string>{"Loading software: 0 %", "Loading software: 40 %",
                                        "Loading software: 80 %", "Loading software: 100 %"}));
    EXPECT_EQ(Bench().host.messages, Commands{kCompleted});
    // The boot loader reports its password in the UC answer; traces never show it.
    char password[16];
    std::snprintf(password, sizeof password, "%08x", static_cast<unsigned>(kBootPassword));
    for (const std::string& line : Bench().host.traces) {
        EXPECT_EQ(line.find(password), std::string::npos) << line;
    }
}

TEST_F(UpdateSequenceTest, ProgressOnlyGrows) {
    UseDevice(DeviceTaking(1));
    Login();
    StartUpdate(CImage(250));
    Bench().Run(20'000);
    std::vector<int> expected;
    for (int percent = 1; percent <= 100; ++percent) {
        expected.push_back(percent);  // 2.5 bytes per percent: never the same value twice
    }
    EXPECT_EQ(Bench().host.progress[EProgressWindow::Update], expected);
}

TEST_F(UpdateSequenceTest, BootLoaderThatComesBackInTimeIsAskedAgain200MsLater) {
    sim::CWardpostProfile profile = sim::DefaultWardpostProfile();
    profile.bootLoader.reattachDelayMs = 4900;
    UseDevice(profile);
    Login();
    StartUpdate(CImage(40));
    for (int ms = 0; ms < 6000 && !Bench().device.InBootLoader(); ++ms) {
        Bench().Run(1);
    }
    ASSERT_TRUE(Bench().device.IsAttached());
    EXPECT_EQ(Bench().host.timers.count(kReattachTimer), 0u);
    Bench().Run(kResumeDelayMs - 1);
    EXPECT_EQ(UpdateCommands(), Commands{"UC"});
    Bench().Run(1);
    EXPECT_EQ(UpdateCommands(), (Commands{"UC", "UC"}));
    Bench().Run(5000);
    EXPECT_EQ(Bench().host.messages, Commands{kCompleted});
    // The device is new on the bus: the tool asks for a new login.
    EXPECT_FALSE(Bench().session.Fields().m_loggedIn);
}

TEST_F(UpdateSequenceTest, BootLoaderThatStaysAwayEndsTheUpdate) {
    sim::CWardpostProfile profile = sim::DefaultWardpostProfile();
    profile.bootLoader.reattachDelayMs = 5100;
    UseDevice(profile);
    Login();
    StartUpdate(CImage(40));
    Bench().Run(5000);
    EXPECT_EQ(Bench().host.messages, Commands{});
    Bench().Run(kPollPeriodMs);
    // The application was told to restart into its boot loader.
    EXPECT_EQ(Bench().host.messages,
              (Commands{"USB device failed to re-attach", kLeftInBootLoader}));
    ExpectCleanedUp();
    Bench().Run(1000);  // the late boot loader changes nothing
    EXPECT_EQ(UpdateCommands(), Commands{"UC"});
    EXPECT_EQ(Bench().host.messages.size(), 2u);
    EXPECT_TRUE(Bench().Idle());
}

TEST_F(UpdateSequenceTest, ImageIsCheckedAgainstTheBootLoader) {
    constexpr std::uint32_t kBootLoaderEnd = 0x00104000;  // boot loader start + size
    const struct {
        const char* name;
        std::uint32_t startAddress;
        std::size_t size;
        std::uint32_t applicationStart;  // of the device
        std::uint32_t hardwareVersion;   // of the file; the device has 2
        std::int32_t password;
        std::uint8_t bytesPerCommand;
        const char* text;  // nothing: the image is written
    } cases[] = {
        {"right after the boot loader", kBootLoaderEnd, 4, kApplicationStart, 2, kBootPassword, 32,
         nullptr},
        {"one byte into the boot loader", kBootLoaderEnd - 1, 4, kApplicationStart - 1, 2,
         kBootPassword, 32, "Update Error:\nBoot loader / application image overlap"},
        {"ending at the application's end", kApplicationEnd - 4, 4, kApplicationStart, 2,
         kBootPassword, 32, nullptr},
        {"one byte past the application's end", kApplicationEnd - 3, 4, kApplicationStart, 2,
         kBootPassword, 32, "Update Error:\nApplication image too big"},
        {"below the application's start", kBootLoaderEnd, 4, kBootLoaderEnd + 1, 2, kBootPassword,
         32, "Update Error:\nApplication image too big"},
        // 0xFFFFFFF0 + 0x20 would wrap to 0x10 in 32 bits.
        {"wrapping past 4 GiB", 0xFFFFFFF0, 0x20, kApplicationStart, 2, kBootPassword, 32,
         "Update Error:\nApplication image too big"},
        {"password", kApplicationStart, 4, kApplicationStart, 2, kBootPassword + 1, 32,
         "Update Error:\nInvalid password"},
        {"hardware version", kApplicationStart, 4, kApplicationStart, 3, kBootPassword, 32,
         "Update Error:\nIncompatible hardware versions:\nThis device: 2   .bup file: 3"},
        {"no bytes per command", kApplicationStart, 4, kApplicationStart, 2, kBootPassword, 0,
         "Update Error:\nThe boot loader accepts no image bytes"},
        // The first failing check decides.
        {"overlap and password", kBootLoaderEnd - 1, 4, kApplicationStart, 3, 0, 0,
         "Update Error:\nBoot loader / application image overlap"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim::CWardpostProfile profile = DeviceTaking(c.bytesPerCommand);
        profile.bootLoader.applicationStart = c.applicationStart;
        // The application says it is the file's hardware, so that only the
        // boot loader (version 2) can refuse the image for it.
        profile.hardwareVersion = static_cast<std::uint8_t>(c.hardwareVersion);
        UseDevice(profile);
        Login();
        CImage image(c.size, c.startAddress);
        image.header.hardwareVersion = c.hardwareVersion;
        StartUpdate(image, c.password);
        Bench().Run(10'000);
        if (c.text == nullptr) {
            EXPECT_EQ(Bench().host.messages, Commands{kCompleted});
            EXPECT_EQ(Bench().device.Flash(), FlashOf(image));
        } else {
            EXPECT_EQ(Bench().host.messages, (Commands{c.text, kLeftInBootLoader}));
            EXPECT_EQ(UpdateCommands(), (Commands{"UC", "UC"}));
            EXPECT_TRUE(Bench().device.Flash().empty());
        }
        ExpectCleanedUp();
    }
}

TEST_F(UpdateSequenceTest, CancelSendsUaAndEndsTheUpdateAtTheNextDataStep) {
    UseDevice(DeviceTaking(16));
    Login();
    StartUpdate(CImage(1000));
    RunUntilDataCommands(10);
    EXPECT_TRUE(Bench().host.progressShown[EProgressWindow::Update]);
    Bench().session.Cancel();
    Bench().Run(kPollPeriodMs);
    EXPECT_EQ(Bench().host.messages, (Commands{"Update canceled", kLeftInBootLoader}));
    EXPECT_EQ(DataCommands().size(), 10u);
    EXPECT_EQ(UpdateCommands().back(), "UA");
    EXPECT_FALSE(Bench().session.SoftwareUpdate().m_updateCancel);
    ExpectCleanedUp();
    EXPECT_EQ(Bench().device.Flash().size(), 160u);
    // The boot loader does not answer UA; the step timer started for it runs out.
    Bench().Run(1000);
    EXPECT_EQ(Bench().host.messages, (Commands{"Update canceled", kLeftInBootLoader, kTimeout}));
}

TEST_F(UpdateSequenceTest, TroubleDuringTheTransferEndsTheUpdate) {
    const struct {
        const char* name;
        CFault fault;
        const char* text;
    } cases[] = {
        {"device error report", CFault::DeviceErrorReport(5, 0x00104050),
         "Update Error:\nFlash programming failed\nAuxiliary info: 00104050"},
        {"no answer", CFault::DropAnswer(), kTimeout},
        // A device that leaves the bus may come back; this one does not.
        {"device gone", CFault::Disconnect(), "USB device failed to re-attach"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UseDevice(DeviceTaking(16));
        Login();
        StartUpdate(CImage(1000));
        RunUntilDataCommands(5);
        Bench().device.InjectFault(c.fault);
        Bench().Run(6000);
        EXPECT_EQ(Bench().host.messages, (Commands{c.text, kLeftInBootLoader}));
        EXPECT_EQ(DataCommands().size(), 6u);
        ExpectCleanedUp();
    }
}

// The checksum is checked on the file alone, the hardware version against
// what the login read: an image that cannot match never reaches the device,
// which stays in its application.
TEST_F(UpdateSequenceTest, ImageThatCannotMatchIsRefusedBeforeTheDeviceIsTouched) {
    CImage wrongChecksum(40);
    wrongChecksum.header.checksum = static_cast<std::uint16_t>(wrongChecksum.header.checksum + 1);
    char checksums[96];
    std::snprintf(checksums, sizeof checksums,
                  "The file's checksum is 0x%04x; its image bytes add up to 0x%04x.",
                  unsigned{wrongChecksum.header.checksum},
                  unsigned{ImageChecksum(wrongChecksum.bytes)});
    CImage otherHardware(40);
    otherHardware.header.hardwareVersion = 9;
    const struct {
        const char* name;
        const CImage& image;
        std::string text;
    } cases[] = {
        {"checksum", wrongChecksum, std::string("Update Error:\nInvalid checksum\n") + checksums},
        {"hardware version", otherHardware,
         "Update Error:\nIncompatible hardware versions:\nThis device: 2   .bup file: 9\n"
         "Nothing was sent to the device."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UseDevice(sim::DefaultWardpostProfile());
        Login();
        StartUpdate(c.image);
        Bench().Run(10'000);
        EXPECT_EQ(Bench().host.messages, Commands{c.text});
        EXPECT_EQ(UpdateCommands(), Commands{});
        EXPECT_FALSE(Bench().device.InBootLoader());
        EXPECT_FALSE(Bench().session.SoftwareUpdate().m_deviceInBootLoader);
        EXPECT_TRUE(Bench().Idle());
        EXPECT_TRUE(Bench().session.SoftwareUpdate().m_updateImage.empty());
        EXPECT_FALSE(Bench().host.progressShown[EProgressWindow::Update]);
    }
}

// The steps after UC need a software version that only a login reads; an
// update that would skip them must not send the device into its boot loader.
TEST_F(UpdateSequenceTest, UpdateNeedsTheSoftwareVersionThatTheLoginReads) {
    const struct {
        const char* name;
        std::uint8_t softwareVersion;
        bool login;
        const char* text;
    } cases[] = {
        {"no login", 5, false,
         "Please do a Login first. \nThe update needs the device's software version, which the "
         "login reads."},
        {"software too old", 3, true,
         "The update needs device software version 4 or later; this device has version 3."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim::CWardpostProfile profile = sim::DefaultWardpostProfile();
        profile.softwareVersion = c.softwareVersion;
        UseDevice(profile);
        if (c.login) {
            Login();
        }
        StartUpdate(CImage(40));
        Bench().Run(10'000);
        EXPECT_EQ(Bench().host.messages, Commands{c.text});
        EXPECT_EQ(UpdateCommands(), Commands{});
        EXPECT_FALSE(Bench().device.InBootLoader());
        ExpectCleanedUp();
    }
}

// UC never left the tool: the device is where it was, and nothing says otherwise.
TEST_F(UpdateSequenceTest,
       UpdateForADeviceGoneBehindItsDialogSendsNothingAndSaysNothingOfABootLoader) {
    Login();
    const std::size_t sentBeforeUpdate = Bench().SentCommands().size();
    Bench().host.whileNextDialogShown = [this] { Bench().device.Detach(); };
    StartUpdate(CImage(40));
    Bench().Run(10'000);
    EXPECT_EQ(Bench().host.messages, Commands{"No USB device connected.\nNothing was sent."});
    EXPECT_EQ(Bench().SentCommands().size(), sentBeforeUpdate);
    EXPECT_TRUE(Bench().Idle());
    EXPECT_TRUE(Bench().session.SoftwareUpdate().m_updateImage.empty());
    EXPECT_FALSE(Bench().host.progressShown[EProgressWindow::Update]);
}

TEST_F(UpdateSequenceTest, UpdateThatLeftTheBootLoaderRunningSaysSoAndRecoversWithoutLogin) {
    UseDevice(DeviceTaking(16));
    Login();
    const CImage image(200);
    StartUpdate(image);
    RunUntilDataCommands(3);
    Bench().device.InjectFault(CFault::DropAnswer());
    Bench().Run(3000);
    EXPECT_EQ(Bench().host.messages, (Commands{kTimeout, kLeftInBootLoader}));
    ASSERT_TRUE(Bench().device.InBootLoader());
    // Its boot loader answers no login; the advice holds all the same.
    EXPECT_FALSE(Bench().session.Fields().m_loggedIn);
    StartUpdate(image);
    Bench().Run(10'000);
    EXPECT_EQ(Bench().host.messages.back(), kCompleted);
    EXPECT_EQ(Bench().device.Flash(), FlashOf(image));
    EXPECT_FALSE(Bench().device.InBootLoader());
}

// A new run of the program knows nothing of the update that failed, and the
// device's boot loader answers no login: the window asks, the command line
// is told, and either way the boot loader takes the whole image.
TEST_F(UpdateSequenceTest, DeviceLeftInItsBootLoaderIsRecoveredByANewSession) {
    const struct {
        const char* name;
        bool viaWindow;  // else the command line's way
        bool confirmed;
    } cases[] = {
        {"window, OK", true, true},
        {"window, Cancel", true, false},
        {"command line", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UseDevice(DeviceTaking(16));
        Login();
        const CImage image(200);
        StartUpdate(image);
        RunUntilDataCommands(3);
        Bench().device.InjectFault(CFault::DeviceErrorReport(5, kApplicationStart + 48));
        Bench().Run(1000);
        ASSERT_EQ(Bench().host.messages.back(), kLeftInBootLoader);
        const sim::CVirtualWardpost leftInBootLoader = Bench().device;
        ASSERT_TRUE(leftInBootLoader.InBootLoader());

        // The same device, plugged into a program started afresh.
        UseDevice(sim::DefaultWardpostProfile());
        Bench().device = leftInBootLoader;
        Bench().Run(kPollPeriodMs);
        Bench().host.updateDialogEntry = CUpdateDialogValues{
            WriteTempFile("image.bup", UpdateImageFileBytes(image.header, image.bytes)),
            kBootPassword, kMagic};
        if (c.viaWindow) {
            Bench().session.Login();
            Bench().Run(1000);
            EXPECT_EQ(Bench().host.messages, Commands{kTimeout});
            Bench().host.messages.clear();
        }
        const std::size_t before = Bench().SentCommands().size();
        if (c.viaWindow) {
            Bench().host.confirmAnswers = {c.confirmed};
            Bench().session.Update();
            ASSERT_EQ(Bench().host.confirmations.size(), 1u);
            EXPECT_EQ(Bench().host.confirmations[0].second, kBootLoaderQuestionCaption);
        } else {
            Bench().session.UpdateInBootLoader();
        }
        Bench().Run(10'000);
        if (!c.confirmed) {
            EXPECT_EQ(Bench().host.messages, Commands{});
            EXPECT_EQ(Bench().SentCommands().size(), before);
            EXPECT_TRUE(Bench().device.InBootLoader());
            continue;
        }
        EXPECT_EQ(Bench().host.messages, Commands{kCompleted});
        const Commands sent = Bench().SentCommands();
        EXPECT_EQ(std::count(sent.begin(), sent.end(), "SR"), c.viaWindow ? 1 : 0);
        EXPECT_EQ(std::count(sent.begin(), sent.end(), "UC"), 1);
        EXPECT_EQ(sent.back(), "UE");
        EXPECT_EQ(Bench().device.Flash(), FlashOf(image));
        // Back in its application, which answers a login again.
        EXPECT_FALSE(Bench().device.InBootLoader());
        EXPECT_TRUE(Bench().LogIn());
    }
}

// Told that the device waits in its boot loader while its application runs:
// the application answers UC with nothing and restarts, and the boot loader
// takes the image after the usual re-attach.
TEST_F(UpdateSequenceTest, UpdateInBootLoaderOfADeviceInItsApplicationGoesThroughTheRestart) {
    UseDevice(DeviceTaking(16));
    const CImage image(100);
    Bench().host.updateDialogEntry = CUpdateDialogValues{
        WriteTempFile("image.bup", UpdateImageFileBytes(image.header, image.bytes)), kBootPassword,
        kMagic};
    Bench().session.UpdateInBootLoader();
    Bench().Run(10'000);
    EXPECT_EQ(Bench().host.messages, Commands{kCompleted});
    const Commands sent = Bench().SentCommands();
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ((Commands{sent[0], sent[1], sent[2].substr(0, 2)}), (Commands{"UC", "UC", "US"}));
    EXPECT_EQ(DataCommands().size(), 7u);
    EXPECT_EQ(Bench().device.Flash(), FlashOf(image));
    EXPECT_FALSE(Bench().device.InBootLoader());
    ExpectCleanedUp();
}

// Only a login that got no answer at all, on this connection, suggests a
// boot loader; otherwise the update needs its login as before.
TEST_F(UpdateSequenceTest, OnlyALoginWithoutAnyAnswerLeadsToTheBootLoaderQuestion) {
    const struct {
        const char* name;
        bool inBootLoader;
        bool tryLogin;
        bool dropTheSecondAnswer;
        bool replugAfterLogin;
        bool asked;
    } cases[] = {
        {"no login tried", false, false, false, false, false},
        {"login answered in part", false, true, true, false, false},
        {"login unanswered", true, true, false, false, true},
        {"login unanswered, then a new connection", true, true, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim::CWardpostProfile profile = sim::DefaultWardpostProfile();
        profile.inBootLoader = c.inBootLoader;
        if (c.dropTheSecondAnswer) {
            profile.faults.push_back({std::nullopt, 2, false, CFault::DropAnswer()});
        }
        UseDevice(profile);
        Bench().Run(kPollPeriodMs);
        if (c.tryLogin) {
            Bench().session.Login();
            Bench().Run(2000);
            ASSERT_FALSE(Bench().session.Fields().m_loggedIn);
        }
        if (c.replugAfterLogin) {
            Bench().device.Detach();
            Bench().Run(kPollPeriodMs);
            Bench().device.Reattach();
            Bench().Run(kPollPeriodMs);
        }
        Bench().host.messages.clear();
        const std::size_t before = Bench().SentCommands().size();
        StartUpdate(CImage(40));  // the question, if any, is answered Cancel
        EXPECT_EQ(Bench().host.confirmations.size(), c.asked ? 1u : 0u);
        EXPECT_EQ(Bench().host.messages, c.asked ? Commands{} : Commands{kLoginFirst});
        EXPECT_EQ(Bench().SentCommands().size(), before);
    }
}

// What was checked or answered before a box held for the device on the bus
// then; one plugged in meanwhile gets nothing.
TEST_F(UpdateSequenceTest, DeviceRepluggedWhileABoxIsOpenGetsNoUpdate) {
    const struct {
        const char* name;
        bool inBootLoader;  // the box is the question; else the update dialog
    } cases[] = {
        {"boot loader question", true},
        {"update dialog", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim::CWardpostProfile profile = DeviceTaking(16);
        profile.inBootLoader = c.inBootLoader;
        UseDevice(profile);
        Bench().Run(kPollPeriodMs);
        Bench().session.Login();
        Bench().Run(1000);
        ASSERT_EQ(Bench().session.Fields().m_loggedIn, !c.inBootLoader);
        Bench().host.messages.clear();
        Bench().host.confirmAnswers = {true};
        Bench().host.whileNextDialogShown = [this] {
            Bench().device.Detach();
            Bench().Run(kPollPeriodMs);
            Bench().device.Reattach();
            Bench().Run(kPollPeriodMs);
        };
        const std::size_t before = Bench().SentCommands().size();
        StartUpdate(CImage(40));
        Bench().Run(1000);
        EXPECT_EQ(Bench().host.messages,
                  Commands{"A USB device was connected while this window was open.\n"
                           "Nothing was sent to it: please do a Login first."});
        EXPECT_EQ(Bench().SentCommands().size(), before);
        EXPECT_EQ(Bench().device.InBootLoader(), c.inBootLoader);
        EXPECT_TRUE(Bench().session.SoftwareUpdate().m_updateImage.empty());
    }
}

// A boot loader that joins the bus again has restarted and forgotten the
// image it was taking: it is asked again from UC, the image is announced
// again and sent from its first byte, and success needs every block answered.
TEST_F(UpdateSequenceTest, DeviceThatLeavesTheBusMidTransferGetsTheWholeImageAgain) {
    constexpr std::uint8_t kDataMessageId = 234;  // UD
    for (const std::uint32_t awayMs : {500u, 3000u}) {
        SCOPED_TRACE(awayMs);
        sim::CWardpostProfile profile = DeviceTaking(16);
        profile.faults.push_back({kDataMessageId, 20, false, CFault::Replug(awayMs)});
        UseDevice(profile);
        Login();
        const CImage image(1000);  // 63 data commands
        StartUpdate(image);
        Bench().Run(20'000);
        EXPECT_EQ(Bench().host.messages, Commands{kCompleted});
        EXPECT_EQ(Bench().device.Flash(), FlashOf(image));
        const Commands data = DataCommands();
        ASSERT_EQ(data.size(), 20u + 63u);
        EXPECT_EQ(data[20], data[0]);
        const Commands sent = UpdateCommands();
        const auto twentieth = std::find(sent.begin(), sent.end(), data[19]);
        ASSERT_GE(sent.end() - twentieth, 3);
        EXPECT_EQ(twentieth[1], "UC");
        EXPECT_EQ(twentieth[2].rfind("US", 0), 0u) << twentieth[2];
        ExpectCleanedUp();
    }
}

TEST_F(UpdateSequenceTest, SecondUpdateWhileOneRunsLeavesItsImageAlone) {
    UseDevice(DeviceTaking(16));
    Login();
    const CImage image(200);
    StartUpdate(image);
    RunUntilDataCommands(3);
    StartUpdate(CImage(10, kApplicationStart + 0x100));
    EXPECT_EQ(Bench().host.messages,
              Commands{"Sequence 9 is active.\nSequence 9 not started\n"
                       "Loading software is under way: wait for it to end or cancel it."});
    Bench().Run(10'000);
    EXPECT_EQ(Bench().host.messages.back(), kCompleted);
    EXPECT_EQ(Bench().device.Flash(), FlashOf(image));
}

}  // namespace
}  // namespace tarvik::test
