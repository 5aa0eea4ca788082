/*
 * Checks that the man page in docs names the same commands and the same long options as the tool's
 * --help output. Help text is collected from the top level, from each command and from each
 * command's own subcommands, and all of the options found in it are gathered into one set. The
 * page's options are gathered from its whole text. Commands come from the help's "Subcommands:"
 * list and from the entries in the page's COMMANDS section.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "cli_runner.h"

namespace tarvik::cli {
namespace {

using Names = std::set<std::string>;

std::string ManPage() {
    std::ifstream file(std::string(TARVIK_SOURCE_DIR) + "/docs/tarvik-cli.1");
    std::ostringstream text;
    text << file.rdbuf();
    // Unescape the roff dashes.
    return std::regex_replace(text.str(), std::regex(R"(\\-)"), "-");
}

Names OptionsIn(const std::string& text) {
    Names options;
    // Matches a double dash followed by lowercase words joined with single hyphens, so
    // "--history=x" yields "--history"; this only works on the page once the roff dashes have been
    // unescaped.
    const std::regex option("--[a-z0-9]+(-[a-z0-9]+)*");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), option);
         it != std::sregex_iterator(); ++it) {
        options.insert(it->str());
    }
    return options;
}

// The commands the help lists under "Subcommands:".
Names CommandsInHelp(const std::string& help) {
    Names commands;
    // Starts at the heading, skips it, then takes the first word of each line up to the first
    // blank line. The heading must be present, because substr at npos throws std::out_of_range.
    std::istringstream lines(help.substr(help.find("Subcommands:")));
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line) && !line.empty()) {
        std::istringstream words(line);
        std::string name;
        words >> name;
        commands.insert(name);
    }
    return commands;
}

// The commands the man page describes: the first word of each entry under
// COMMANDS.
Names CommandsInManPage(const std::string& page) {
    Names commands;
    const std::size_t start = page.find(".SH COMMANDS");
    const std::size_t end = page.find(".SH", start + 1);
    std::istringstream lines(page.substr(start, end - start));
    std::string line;
    bool entry = false;
    while (std::getline(lines, line)) {
        if (line == ".TP") {
            entry = true;
        } else if (entry) {
            entry = false;
            std::smatch name;
            // Only the line right after .TP is an entry's head. The name follows .B, .BI or .BR
            // and an optional quote, so ".B readout" yields "readout".
            if (std::regex_search(line, name, std::regex(R"(^\.B[IR]? "?([a-z][a-z-]*))"))) {
                commands.insert(name[1]);
            }
        }
    }
    return commands;
}

TEST(ManPage, ListsTheCommandsAndOptionsTheHelpLists) {
    const std::string help = RunTool({"--help"}).out;
    const Names commands = CommandsInHelp(help);
    ASSERT_FALSE(commands.empty());
    const std::string page = ManPage();
    ASSERT_FALSE(page.empty());
    EXPECT_EQ(CommandsInManPage(page), commands);

    Names helpOptions = OptionsIn(help);
    for (const std::string& command : commands) {
        const std::string commandHelp = RunTool({command, "--help"}).out;
        const Names own = OptionsIn(commandHelp);
        helpOptions.insert(own.begin(), own.end());
        // A command's own subcommands, as history has them.
        if (commandHelp.find("Subcommands:") == std::string::npos) {
            continue;
        }
        for (const std::string& sub : CommandsInHelp(commandHelp)) {
            const Names subOwn = OptionsIn(RunTool({command, sub, "--help"}).out);
            helpOptions.insert(subOwn.begin(), subOwn.end());
        }
    }
    EXPECT_EQ(OptionsIn(page), helpOptions);
}

}  // namespace
}  // namespace tarvik::cli
