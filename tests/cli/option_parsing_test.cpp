/*
 * Checks how tarvik-cli reads its command line. A value may follow its option with or without "=",
 * global options may come before or after the command, and a repeated option keeps its last value.
 * Mistakes end with status 2 and a message that names the problem. The file also covers the help
 * and version output, and checks that TARVIK_VENDOR_ID is read only by commands that need a
 * device, with the command line taking precedence over it.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "cli_runner.h"

namespace tarvik::cli {
namespace {

using OptionParsing = CliTest;

TEST_F(OptionParsing, ValuesMayFollowWithOrWithoutEquals) {
    const std::string dir = m_dir.string();
    // The third form puts the global options after the command and gives the vendor id in decimal:
    // 0x1209 is 4096 + 512 + 9 = 4617.
    const std::vector<std::vector<std::string>> forms = {
        {"--simulate", "--vendor-id", "0x1209", "readout", "--dir", dir, "--json"},
        {"--simulate", "--vendor-id=0x1209", "readout", "--dir=" + dir, "--json"},
        {"readout", "--json", "--dir", dir, "--simulate", "--vendor-id=4617"},
    };
    for (const auto& args : forms) {
        // args[1] differs in every form: "--vendor-id", "--vendor-id=0x1209" and "--json".
        SCOPED_TRACE(args[1]);
        const Result result = RunTool(args);
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(ParseJson(result)["readoutComplete"], true);
    }
}

// As with GNU tools, a repeated option corrects the earlier value, for the
// device options shared with the window as for the commands' own.
TEST_F(OptionParsing, RepeatedOptionTakesTheLastValue) {
    Result result = RunTool({"--simulate", "--vendor-id", "0x1", "--vendor-id", "0x1209", "list"});
    EXPECT_EQ(result.status, 0) << result.err;

    // The wrong password and width 499 come first; a successful run that reports pulseWidth 700
    // shows that both later values were the ones used.
    result = RunTool({"--simulate", "--password", "wrong", "--password", "wardp0st", "--json",
                      "set-features", "--pulse-width", "499", "--pulse-width", "700"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(ParseJson(result)["pulseWidth"], 700);

    // The image's magic number is 0x34343434: only the last value is checked against it.
    const fs::path image = m_dir / "image.bup";
    // Writes 24 bytes of 0x34 followed by two more bytes.
    std::ofstream(image, std::ios::binary) << std::string(24, '\x34') << "xx";
    // 875836468 is 0x34343434 in decimal and would pass the check; the later 777 replaces it, so
    // the update fails with status 1.
    result = RunTool({"--simulate", "--password", "wardp0st", "update", image.string(),
                      "--boot-password", "1", "--magic", "875836468", "--magic", "777"});
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_NE(result.err.find("Invalid magic number"), std::string::npos) << result.err;

    // A word too many is still a mistake.
    EXPECT_EQ(RunTool({"encode", "PR", "260"}).status, 2);
}

TEST_F(OptionParsing, MistakesAreUsageErrorsThatSayWhat) {
    const struct {
        std::vector<std::string> args;
        const char* err;
    } cases[] = {
        {{"--simulate", "info", "--bogus"}, "--bogus"},
        {{"--simulate", "readout", "--dir"}, "--dir"},
        {{"--simulate", "set-features", "--pulse-width"}, "--pulse-width"},
        {{"--simulate", "password", "--new-password-file", "/nonexistent/new"},
         "Can not open the new password file /nonexistent/new"},
        {{"--simulate", "update", "image.bup", "--magic", "1"}, "--boot-password N --magic N"},
        {{"--simulate", "--vendor-id", "ziggy", "info"}, "0 to 0xFFFF"},
        {{"--service-password=", "--simulate", "info"}, "--service-password must not be empty"},
        {{"--simulate", "--service-password", "", "info"}, "must not be empty"},
    };
    // SCOPED_TRACE names the last argument, so both empty-password cases trace as "info" rather
    // than as the empty value.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        const Result result = RunTool(c.args);
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
    }
}

TEST_F(OptionParsing, HelpForTheWholeToolAndForEachCommand) {
    // With no arguments the tool reports a usage error and lists its commands on standard error,
    // not on standard output.
    const Result bare = RunTool({});
    EXPECT_EQ(bare.status, 2);
    EXPECT_NE(bare.err.find("set-features"), std::string::npos);
    const Result help = RunTool({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("readout --clear"), std::string::npos);
    const Result command = RunTool({"set-features", "--help"});
    EXPECT_EQ(command.status, 0);
    EXPECT_NE(command.out.find("--radar-and-infrared"), std::string::npos);
    EXPECT_EQ(RunTool({"--version"}).status, 0);
}

TEST_F(OptionParsing, EnvironmentIsReadOnlyWhereNeededAndTheCommandLineWins) {
    // The variable holds an invalid vendor id: info fails with status 2 and names the variable,
    // while --vendor-id on the command line overrides it and the run succeeds.
    const CEnvironment vendor("TARVIK_VENDOR_ID", "not-a-vendor");
    // The protocol console needs no device.
    EXPECT_EQ(RunTool({"encode", "SR"}).status, 0);
    const Result info = RunTool({"--simulate", "info"});
    EXPECT_EQ(info.status, 2);
    EXPECT_NE(info.err.find("TARVIK_VENDOR_ID"), std::string::npos);
    EXPECT_EQ(RunTool({"--simulate", "--vendor-id", "0x1209", "info"}).status, 0);
}

}  // namespace
}  // namespace tarvik::cli
