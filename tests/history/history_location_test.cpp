/*
 * Tests ParseHistoryLocation, which turns a setting into either a SQLite path or a PostgreSQL
 * server location, together with Display and DefaultHistoryPath. Each accepted case is flattened
 * by PartsOf into one string and compared. A server location's display text is then parsed again
 * to show it names the same place. Refused inputs must fail with an error containing a given
 * phrase and must never echo the password value. The default-path test uses a lookup built from a
 * map instead of the real environment.
 */
#include <gtest/gtest.h>

#include <map>

#include "history/history_location.h"

namespace tarvik::history {
namespace {

// One accepted input, the flattened parts it must parse to, and the text Display must give back.
struct LocationCase {
    const char* text;
    // A server's parts, "host|port|database|user|name=value,…", or a path.
    const char* parts;
    const char* display;
};

std::string PartsOf(const CHistoryLocation& location) {
    if (!location.onServer) {
        return location.sqlitePath;
    }
    const CServerLocation& s = location.server;
    std::string parts = s.host + "|" + s.port + "|" + s.database + "|" + s.user + "|";
    for (const auto& [name, value] : s.options) {
        parts += name + "=" + value + ",";
    }
    return parts;
}

TEST(HistoryLocation, ReadsPathsAndServerUris) {
    const LocationCase cases[] = {
        {"/home/tech/history.sqlite", "/home/tech/history.sqlite", "/home/tech/history.sqlite"},
        {"history.sqlite", "history.sqlite", "history.sqlite"},
        {"C:\\Users\\tech\\h.sqlite", "C:\\Users\\tech\\h.sqlite", "C:\\Users\\tech\\h.sqlite"},
        {"postgresql://tech@db.example:5432/service", "db.example|5432|service|tech|",
         "postgresql://tech@db.example:5432/service"},
        {"postgres://db.example/service", "db.example||service||",
         "postgresql://db.example/service"},
        {"POSTGRESQL://db/h", "db||h||", "postgresql://db/h"},
        {"postgresql:///history?host=/run/postgresql&user=tech", "/run/postgresql||history|tech|",
         "postgresql://tech@/history?host=%2Frun%2Fpostgresql"},
        {"postgresql://%2Fvar%2Frun%2Fpg/h%20one", "/var/run/pg||h one||",
         "postgresql:///h%20one?host=%2Fvar%2Frun%2Fpg"},
        {"postgresql://[::1]:5433/h?sslmode=require&application_name=tarvik",
         "::1|5433|h||sslmode=require,application_name=tarvik,",
         "postgresql://[::1]:5433/h?sslmode=require&application_name=tarvik"},
        {"postgresql://t%40x@db/h?dbname=other&port=6000", "db|6000|other|t@x|",
         "postgresql://t%40x@db:6000/other"},
        {"postgresql://", "||||", "postgresql:///"},
        // Each part reaches libpq as a value of its own: a semicolon is a character.
        {"postgresql://db/h?options=-c%20search_path%3Da;b", "db||h||options=-c search_path=a;b,",
         "postgresql://db/h?options=-c%20search_path%3Da%3Bb"},
    };
    for (const LocationCase& c : cases) {
        std::string error;
        const std::optional<CHistoryLocation> location = ParseHistoryLocation(c.text, error);
        // ASSERT stops at the first refused case, since the checks below dereference the optional.
        ASSERT_TRUE(location) << c.text << ": " << error;
        EXPECT_EQ(PartsOf(*location), c.parts) << c.text;
        EXPECT_EQ(location->Display(), c.display) << c.text;
        // What is shown reads back as the same place.
        if (location->onServer) {
            const auto again = ParseHistoryLocation(location->Display(), error);
            ASSERT_TRUE(again) << c.display;
            EXPECT_EQ(PartsOf(*again), c.parts) << c.display;
        }
    }
}

TEST(HistoryLocation, RefusesPasswordsAndMalformedUris) {
    // Each pair is an input and a phrase its error must contain. A password in the user part, as a
    // query option, or under a percent-escaped option name points to PGPASSWORD and ~/.pgpass. A
    // port above 65535 is reported as not a number, like a non-numeric one.
    const std::pair<const char*, const char*> cases[] = {
        {"postgresql://tech:secret@db/h", "PGPASSWORD, ~/.pgpass"},
        {"postgresql://db/h?password=secret", "PGPASSWORD, ~/.pgpass"},
        {"postgresql://db/h?pass%77ord=secret", "PGPASSWORD, ~/.pgpass"},
        {"postgresql://db:port/h", "is not a number"},
        {"postgresql://db:70000/h", "is not a number"},
        {"postgresql://db/h%zz", "two hex digits"},
        {"postgresql://db/h?sslmode", "has no value"},
        {"postgresql://a,b/h", "several hosts"},
        {"postgresql://[::1/h", "closing ]"},
        {"", "empty"},
    };
    for (const auto& [text, reason] : cases) {
        std::string error;
        EXPECT_FALSE(ParseHistoryLocation(text, error)) << text;
        EXPECT_NE(error.find(reason), std::string::npos) << text << ": " << error;
        // No error may repeat the value given as a password.
        EXPECT_EQ(error.find("secret"), std::string::npos) << error;
    }
}

TEST(HistoryLocation, DefaultFileFollowsTheDataFolderOfThePlatform) {
    // The lookup copies the map and returns null for names it lacks, so DefaultHistoryPath sees
    // only the given variables.
    const auto lookup = [](std::map<std::string, std::string> variables) {
        return [variables](const char* name) -> const char* {
            const auto found = variables.find(name);
            return found == variables.end() ? nullptr : found->second.c_str();
        };
    };
#ifdef _WIN32
    // On Windows the file goes in a tarvik folder under APPDATA.
    EXPECT_EQ(DefaultHistoryPath(lookup({{"APPDATA", "C:\\Users\\t\\AppData\\Roaming"}})),
              "C:\\Users\\t\\AppData\\Roaming\\tarvik\\history.sqlite");
#else
    EXPECT_EQ(DefaultHistoryPath(lookup({{"XDG_DATA_HOME", "/data"}, {"HOME", "/home/t"}})),
              "/data/tarvik/history.sqlite");
    // A relative XDG_DATA_HOME is ignored, falling back to HOME/.local/share as when it is unset.
    EXPECT_EQ(DefaultHistoryPath(lookup({{"XDG_DATA_HOME", "relative"}, {"HOME", "/home/t"}})),
              "/home/t/.local/share/tarvik/history.sqlite");
    EXPECT_EQ(DefaultHistoryPath(lookup({{"HOME", "/home/t"}})),
              "/home/t/.local/share/tarvik/history.sqlite");
    // With neither variable set there is no default, and the result is an empty string.
    EXPECT_EQ(DefaultHistoryPath(lookup({})), "");
#endif
}

}  // namespace
}  // namespace tarvik::history
