/*
 * Table-driven checks of tarvik-cli's encode and decode commands, plus --help, --version and bad
 * command lines. Each CliCase gives the arguments, the exit status, the exact standard output, and
 * either the exact standard error or nullopt, which accepts any non-empty error text. One
 * parameterised test runs RunCli on string streams and compares all three; the two instantiations
 * supply the encode and decode tables. Status 0 means success, 1 means the text or bytes could not
 * be turned into a message, and 2 means the arguments themselves were wrong.
 */
#include <gtest/gtest.h>

#include <optional>
#include <sstream>

#include "cli_app.h"

namespace tarvik::cli {
namespace {

struct CliCase {
    std::vector<std::string> args;
    int status;
    std::string out;
    std::optional<std::string> err;  // nothing: any explanation will do
};

class ProtocolConsole : public testing::TestWithParam<CliCase> {};

TEST_P(ProtocolConsole, PrintsAndExitsAsDocumented) {
    const CliCase& c = GetParam();
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunCli(c.args, out, err), c.status);
    EXPECT_EQ(out.str(), c.out);
    // Without an expected text, only an empty standard error fails.
    if (c.err) {
        EXPECT_EQ(err.str(), *c.err);
    } else {
        EXPECT_NE(err.str(), "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Encode, ProtocolConsole,
    testing::Values(
        CliCase{{"encode", "PR 260"}, 0, "01 04 01 60 02 00 00 03 64\n", ""},
        CliCase{{"encode", "WT 1000"}, 0, "01 04 65 e8 03 00 00 03 89\n", ""},
        CliCase{{"encode", "sr"}, 0, "01 00 12 03 11\n", ""},
        CliCase{{"encode", "SRX"}, 1, "", "Unknown command\n"},
        CliCase{{"encode", "TS 2041 1 1 1 0 0 0"}, 1, "", "The year must be >= 2010 and <= 2040\n"},
        // An address that is not a number and no symbol table: the parser shows nothing.
        CliCase{{"encode", "CR A00 4"}, 1, "", "command refused\n"},
        CliCase{{"encode", "PR", "260"}, 2, "", std::nullopt},
        CliCase{{"encode"}, 2, "", std::nullopt}));

INSTANTIATE_TEST_SUITE_P(
    Decode, ProtocolConsole,
    testing::Values(CliCase{{"decode", "01", "00", "12", "03", "11"}, 0, "SR \n", ""},
                    CliCase{{"decode", "7f 01 00 12 03 11"}, 0, "SR \n", ""},
                    CliCase{{"decode", "0100120311", "01 00 ff 03 fc"}, 0, "SR \nERROR\n", ""},
                    CliCase{{"decode", "01 00 0e 03 0d 01 00 12 03 11"},
                            1,
                            "SR \n",
                            "Message id 14 is not in the command table\n"},
                    CliCase{
                        {"decode", "01 00 12 03"}, 1, "", "No complete frame in the given bytes\n"},
                    CliCase{{"decode", "01 0g"}, 2, "", "Not a hexadecimal byte: \"0g\"\n"},
                    CliCase{{"decode", "123"}, 2, "", "Not a hexadecimal byte: \"123\"\n"}));

TEST(Cli, HelpVersionAndUnknownCommands) {
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunCli({"--help"}, out, err), 0);
    EXPECT_NE(out.str().find("Usage: tarvik-cli"), std::string::npos);
    // The same streams are reused, so out accumulates. The empty err check covers both the help
    // and the version runs.
    EXPECT_EQ(RunCli({"--version"}, out, err), 0);
    EXPECT_NE(out.str().find("tarvik-cli 0."), std::string::npos);
    EXPECT_EQ(err.str(), "");
    // These runs write their errors into err only after that check, so this order keeps the check
    // meaningful.
    EXPECT_EQ(RunCli({"frobnicate"}, out, err), 2);
    EXPECT_EQ(RunCli({}, out, err), 2);
}

}  // namespace
}  // namespace tarvik::cli
