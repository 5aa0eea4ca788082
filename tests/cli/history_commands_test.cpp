#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "cli_runner.h"
#include "device/readout_file.h"
#include "history/history_copy.h"
#include "history/history_databases.h"
#include "history/history_recorder.h"
#include "history/utc_time.h"
#include "protocol/event_record.h"

namespace tarvik::cli {
namespace {

using test::CFreshHistory;
using test::EDatabase;
using Json = nlohmann::json;

// The text that names a history on the command line.
std::string LocationText(const history::CHistoryLocation& where) {
    if (!where.onServer) {
        return where.sqlitePath;
    }
    const history::CServerLocation& server = where.server;
    return "postgresql://" + (server.port.empty() ? "" : ":" + server.port) + "/" +
           server.database + "?host=" + server.host + "&user=" + server.user;
}

std::string Trimmed(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

CEventRecord Event(int type, int year, int month, int day, int hour, int minute) {
    return {type, year, month, day, hour, minute};
}

// Two equal Beacon events, a Key, a Cover ON a week later and a Radar in April.
const std::vector<CEventRecord> kFirstReadout = {
    Event(0, 2024, 3, 4, 10, 0), Event(0, 2024, 3, 4, 10, 0), Event(4, 2024, 3, 4, 11, 0),
    Event(5, 2024, 3, 11, 8, 0), Event(1, 2024, 4, 1, 9, 0),
};

// CSV as RFC 4180 has it, read back: records of fields.
std::vector<std::vector<std::string>> ParseCsv(const std::string& text) {
    std::vector<std::vector<std::string>> records(1, std::vector<std::string>(1));
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        std::string& field = records.back().back();
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            records.back().emplace_back();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            records.emplace_back(1);
            ++i;
        } else {
            field += c;
        }
    }
    EXPECT_TRUE(records.back().size() == 1 && records.back()[0].empty()) << "no CR LF at the end";
    records.pop_back();
    return records;
}

std::string ReadAll(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// A history of each kind that the history commands read through
// TARVIK_HISTORY, and readout files to import.
class HistoryCommandsTest : public test::HistoryDatabaseTest {
protected:
    void SetUp() override {
        test::HistoryDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        m_dir = test::MakeTempDirectory("tarvik-history-cli-");
        setenv("TARVIK_HISTORY", LocationText(History().Location()).c_str(), 1);
    }
    void TearDown() override {
        unsetenv("TARVIK_HISTORY");
        if (!m_dir.empty()) {
            fs::remove_all(m_dir);
        }
    }

    // A readout file as the tool writes it, read on 5 April 2024.
    std::string Readout(const std::string& name, const std::vector<CEventRecord>& events,
                        const std::string& serial = "WP0042", int readoutDay = 5) {
        CReadoutHeader header;
        header.readoutTime.tm_year = 124;
        header.readoutTime.tm_mon = 3;
        header.readoutTime.tm_mday = readoutDay;
        header.readoutTime.tm_hour = 12;
        header.serialNumber = serial;
        header.softwareVersion = "0x17";
        header.batteryVoltage = "3.600 V";
        header.batteryLevel = "90 %";
        header.counters[8] = static_cast<std::uint32_t>(events.size());
        std::string text = ReadoutHeaderText(header);
        for (const CEventRecord& event : events) {
            text += EventLine(event);
        }
        const std::string path = (fs::path(m_dir) / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    static Result Run(std::vector<std::string> args) {
        args.insert(args.begin(), "history");
        return RunTool(args);
    }

    static Json JsonOf(std::vector<std::string> args) {
        args.push_back("--json");
        const Result result = Run(args);
        EXPECT_EQ(result.status, 0) << result.err;
        return Json::parse(result.out);
    }

    static std::size_t StoredEvents(const std::string& serial = "WP0042") {
        return JsonOf({"events", serial})["events"].size();
    }

    std::string m_dir;
};

TEST_P(HistoryCommandsTest, ImportsTheSameFileOnceAndAnEventReadTwiceOnce) {
    const std::string first = Readout("first.txt", kFirstReadout);
    Json imported = JsonOf({"import", first});
    EXPECT_EQ(imported["files"][0]["alreadyThere"], false);
    EXPECT_EQ(imported["files"][0]["events"], 5);
    imported = JsonOf({"import", first});
    EXPECT_EQ(imported["files"][0]["alreadyThere"], true);
    EXPECT_EQ(StoredEvents(), 5u);

    // A later readout without a clear in between brings the same events again.
    std::vector<CEventRecord> later = kFirstReadout;
    later.push_back(Event(4, 2024, 4, 2, 7, 30));
    const Result result = Run({"import", Readout("later.txt", later, "WP0042", 6)});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out,
              (fs::path(m_dir) / "later.txt").string() + ": 6 events of WP0042 imported\n");
    EXPECT_EQ(StoredEvents(), 6u);
    const Json counts = JsonOf({"events", "WP0042", "--by", "day"})["counts"];
    EXPECT_EQ(counts[0], Json({{"period", "2024-03-04"}, {"type", "Beacon"}, {"count", 2}}));
}

TEST_P(HistoryCommandsTest, RefusesAFileThatIsNotAReadoutFileNamingItsLineAndImportsTheOthers) {
    const std::string notes = (fs::path(m_dir) / "notes.txt").string();
    std::ofstream(notes) << "Shopping list\n";
    std::string cut = Readout("cut.txt", kFirstReadout);
    std::string text = ReadAll(cut);
    std::ofstream(cut, std::ios::binary) << text.replace(text.find("Key   "), 3, "Kex");
    const std::string good = Readout("good.txt", kFirstReadout);
    const Result result = Run({"import", notes, cut, good});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find(notes + ": not a readout file: line 1: expected \"Readout Date\""),
              std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find(cut + ": not a readout file: line 38: expected an event line"),
              std::string::npos)
        << result.err;
    EXPECT_NE(result.out.find(good + ": 5 events of WP0042 imported"), std::string::npos);
    // Nothing of the refused file: its first events would have come without it.
    EXPECT_EQ(JsonOf({"show", "WP0042"})["timeline"].size(), 1u);
}

TEST_P(HistoryCommandsTest, CountsEventsPerPeriodAndType) {
    ASSERT_EQ(Run({"import", Readout("first.txt", kFirstReadout)}).status, 0);
    const auto counts = [](std::vector<std::string> args) {
        Json rows = JsonOf(args)["counts"];
        std::vector<std::string> texts;
        for (const Json& row : rows) {
            texts.push_back(row["period"].get<std::string>() + " " +
                            row["type"].get<std::string>() + " " + row["count"].dump());
        }
        return texts;
    };
    using Texts = std::vector<std::string>;
    EXPECT_EQ(counts({"events", "WP0042", "--by", "day"}),
              Texts({"2024-03-04 Beacon 2", "2024-03-04 Key 1", "2024-03-11 Cover ON 1",
                     "2024-04-01 Radar 1"}));
    EXPECT_EQ(
        counts({"events", "WP0042", "--by", "week"}),
        Texts({"2024-W10 Beacon 2", "2024-W10 Key 1", "2024-W11 Cover ON 1", "2024-W14 Radar 1"}));
    EXPECT_EQ(
        counts({"events", "WP0042", "--by", "month"}),
        Texts({"2024-03 Beacon 2", "2024-03 Key 1", "2024-03 Cover ON 1", "2024-04 Radar 1"}));
    EXPECT_EQ(counts({"events", "WP0042", "--by", "month", "--type", " cover on "}),
              Texts({"2024-03 Cover ON 1"}));
    EXPECT_EQ(
        counts({"events", "WP0042", "--by", "day", "--from", "2024-03-05", "--to", "2024-04-01"}),
        Texts({"2024-03-11 Cover ON 1", "2024-04-01 Radar 1"}));

    // The records themselves, and as CSV.
    const Json events = JsonOf({"events", "WP0042", "--type", "beacon"})["events"];
    EXPECT_EQ(events, Json::parse(R"([{"at": "2024-03-04 10:00", "type": "Beacon", "ordinal": 0},
                                      {"at": "2024-03-04 10:00", "type": "Beacon", "ordinal": 1}])"));
    const Result csv = Run({"events", "WP0042", "--by", "day", "--csv"});
    EXPECT_EQ(ParseCsv(csv.out),
              (std::vector<std::vector<std::string>>{{"period", "type", "count"},
                                                     {"2024-03-04", "Beacon", "2"},
                                                     {"2024-03-04", "Key", "1"},
                                                     {"2024-03-11", "Cover ON", "1"},
                                                     {"2024-04-01", "Radar", "1"}}));
}

TEST_P(HistoryCommandsTest, ShowsDevicesAndTimelines) {
    ASSERT_EQ(Run({"import", Readout("first.txt", kFirstReadout)}).status, 0);
    ASSERT_EQ(Run({"import", Readout("other.txt", {}, "WP0007")}).status, 0);
    const Json devices = JsonOf({"devices"})["devices"];
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0]["serialNumber"], "WP0007");
    EXPECT_EQ(devices[1]["serialNumber"], "WP0042");
    EXPECT_TRUE(devices[1]["lastVisitUtc"].is_string());
    EXPECT_TRUE(devices[1]["batteryMillivolts"].is_null());  // no login recorded
    const Json timeline = JsonOf({"show", "WP0042"})["timeline"];
    ASSERT_EQ(timeline.size(), 1u);
    EXPECT_EQ(timeline[0]["kind"], "events-readout");
    EXPECT_EQ(timeline[0]["outcome"], "done");

    const Result unknown = Run({"show", "WP9999"});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_EQ(unknown.err, "No history of device WP9999.\n");
}

TEST_P(HistoryCommandsTest, ExportsJsonAndCsvThatReadBack) {
    // A serial number with what CSV must quote.
    ASSERT_EQ(Run({"import", Readout("first.txt", kFirstReadout, "WP,\"7\"")}).status, 0);
    ASSERT_EQ(Run({"import", Readout("other.txt", {Event(3, 2024, 1, 1, 0, 0)}, "WP0001")}).status,
              0);
    const Json all = JsonOf({"export"});
    EXPECT_EQ(all["schemaVersion"], 1);
    EXPECT_EQ(all["tables"]["service_records"].size(), 2u);
    EXPECT_EQ(all["tables"]["events"].size(), 6u);
    // In the order of their key: WP,"7" before WP0001.
    EXPECT_EQ(all["tables"]["events"][0]["at"], 202403041000);
    EXPECT_EQ(all["tables"]["events"][5]["serial"], "WP0001");

    const fs::path folder = fs::path(m_dir) / "export";
    const Result csv = Run({"export", "WP,\"7\"", "--csv", "--out", folder.string()});
    ASSERT_EQ(csv.status, 0) << csv.err;
    for (const auto& table : {"service_records", "logins", "readouts", "actions", "events"}) {
        EXPECT_TRUE(fs::exists(folder / (std::string(table) + ".csv"))) << table;
    }
    const auto events = ParseCsv(ReadAll(folder / "events.csv"));
    ASSERT_EQ(events.size(), 6u);  // the header and this device's five
    EXPECT_EQ(events[0],
              (std::vector<std::string>{"serial", "at", "type", "ordinal", "readout_uid"}));
    EXPECT_EQ(events[1][0], "WP,\"7\"");
    EXPECT_EQ(events[1][1], "202403041000");
    const auto records = ParseCsv(ReadAll(folder / "service_records.csv"));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1][1], "events-readout");
    EXPECT_EQ(records[1][2], "WP,\"7\"");
}

TEST_P(HistoryCommandsTest, PrunesOnlyWhenConfirmed) {
    ASSERT_EQ(Run({"import", Readout("first.txt", kFirstReadout)}).status, 0);
    const Result unconfirmed = Run({"prune", "--older-than", "30"});
    EXPECT_EQ(unconfirmed.status, 1);
    EXPECT_NE(unconfirmed.err.find("Not confirmed: give --yes to go on."), std::string::npos);
    EXPECT_EQ(StoredEvents(), 5u);

    // Nothing recorded in the last 30 000 days is older than that.
    EXPECT_EQ(JsonOf({"prune", "--older-than", "30000", "--yes"})["removed"], 0);
    EXPECT_EQ(StoredEvents(), 5u);
    EXPECT_EQ(JsonOf({"prune", "--older-than", "30", "--yes"})["removed"], 1);
    EXPECT_EQ(StoredEvents(), 0u);
    EXPECT_EQ(JsonOf({"events", "WP0042", "--by", "day"})["counts"].size(), 0u);
}

TEST_P(HistoryCommandsTest, ChecksASoundHistory) {
    ASSERT_EQ(Run({"import", Readout("first.txt", kFirstReadout)}).status, 0);
    const Json check = JsonOf({"check"});
    EXPECT_EQ(check["schemaVersion"], 1);
    EXPECT_EQ(check["integrity"], "ok");
}

TEST_P(HistoryCommandsTest, PushesAndPullsWhatTheOtherSideLacksOnce) {
    CFreshHistory local(EDatabase::Sqlite);
    setenv("TARVIK_HISTORY", local.Location().sqlitePath.c_str(), 1);
    ASSERT_EQ(Run({"import", Readout("first.txt", kFirstReadout)}).status, 0);
    const std::string server = LocationText(History().Location());
    Json pushed = JsonOf({"push", server});
    EXPECT_EQ(pushed["added"]["service_records"], 1);
    EXPECT_EQ(pushed["added"]["events"], 5);
    pushed = JsonOf({"push", server});
    EXPECT_EQ(pushed["added"]["service_records"], 0);
    EXPECT_EQ(pushed["added"]["events"], 0);

    // What the server holds, and its sums per day, as here.
    const Json here = JsonOf({"events", "WP0042", "--by", "day"});
    setenv("TARVIK_HISTORY", server.c_str(), 1);
    EXPECT_EQ(JsonOf({"events", "WP0042", "--by", "day"}), here);
    ASSERT_EQ(Run({"import", Readout("other.txt", {Event(2, 2024, 5, 1, 0, 0)}, "WP0007")}).status,
              0);

    // A laptop that joins the team.
    CFreshHistory joining(EDatabase::Sqlite);
    setenv("TARVIK_HISTORY", joining.Location().sqlitePath.c_str(), 1);
    ASSERT_EQ(JsonOf({"pull", server})["added"]["events"], 6);
    EXPECT_EQ(JsonOf({"events", "WP0042", "--by", "day"}), here);
    EXPECT_EQ(JsonOf({"devices"})["devices"].size(), 2u);
    EXPECT_EQ(JsonOf({"pull", server})["added"]["events"], 0);
}

TEST_P(HistoryCommandsTest, TwoPushersAtOnceLoseNothingAndDoubleNothing) {
    // Two technicians who both have one readout of WP0042, and each another
    // one of it with events of their own on the same days.
    const auto events = [](int minute) {
        std::vector<CEventRecord> records;
        for (int i = 0; i < 400; ++i) {
            records.push_back(Event(i % 8, 2024, 1 + i % 3, 1 + i % 5, i % 24, minute));
        }
        return records;
    };
    const std::string sharedFile = Readout("shared.txt", events(0));
    CFreshHistory first(EDatabase::Sqlite);
    CFreshHistory second(EDatabase::Sqlite);
    for (const auto& [history, minute] : {std::pair(&first, 1), std::pair(&second, 2)}) {
        setenv("TARVIK_HISTORY", history->Location().sqlitePath.c_str(), 1);
        const std::string own =
            Readout("own" + std::to_string(minute) + ".txt", events(minute), "WP0042", 5 + minute);
        ASSERT_EQ(Run({"import", sharedFile, own}).status, 0);
    }
    // The team's server is set up already.
    ASSERT_TRUE(History().Open());
    const std::string server = LocationText(History().Location());
    const auto push = [&server](const CFreshHistory& from) {
        const std::string command = "TARVIK_HISTORY='" + from.Location().sqlitePath + "' '" +
                                    TARVIK_CLI + "' history push '" + server + "' >/dev/null 2>" +
                                    from.Location().sqlitePath + ".err";
        return std::system(command.c_str());
    };
    int firstStatus = -1;
    int secondStatus = -1;
    std::thread one([&] { firstStatus = push(first); });
    std::thread two([&] { secondStatus = push(second); });
    one.join();
    two.join();
    EXPECT_EQ(firstStatus, 0) << ReadAll(first.Location().sqlitePath + ".err");
    EXPECT_EQ(secondStatus, 0) << ReadAll(second.Location().sqlitePath + ".err");

    setenv("TARVIK_HISTORY", server.c_str(), 1);
    EXPECT_EQ(JsonOf({"export"})["tables"]["service_records"].size(), 3u);
    EXPECT_EQ(StoredEvents(), 1200u);
    // The sums per day hold every event, whichever push summed them last.
    std::int64_t summed = 0;
    const Json counts = JsonOf({"events", "WP0042", "--by", "day"})["counts"];
    for (const Json& day : counts) {
        summed += day["count"].get<std::int64_t>();
    }
    EXPECT_EQ(summed, 1200);
}

// The connection to the server cut in the middle of a push, as a server that
// stops does: nothing of the push stays there, and the local history is as
// it was.
TEST_P(HistoryCommandsTest, APushCutOffKeepsNothingOfItselfOnTheServer) {
    if (GetParam() == EDatabase::Sqlite) {
        GTEST_SKIP() << "a file has no server to lose";
    }
    CFreshHistory local(EDatabase::Sqlite);
    setenv("TARVIK_HISTORY", local.Location().sqlitePath.c_str(), 1);
    ASSERT_EQ(Run({"import", Readout("first.txt", kFirstReadout)}).status, 0);
    const std::string before = ReadAll(local.Location().sqlitePath);
    {
        const auto from = local.Open();
        const auto to = History().Open();
        ASSERT_TRUE(from && to);
        std::string error;
        const auto backend = to->Connection().FirstValue("SELECT pg_backend_pid()", {}, error);
        ASSERT_TRUE(backend) << error;
        const std::string pid = history::TextOf(*backend);
        const auto copied = history::CopyHistory(*from, *to, error, [&](const std::string& table) {
            if (table == "service_records") {
                EXPECT_TRUE(History().Run("SELECT pg_terminate_backend(" + pid + ")"));
            }
        });
        EXPECT_FALSE(copied);
        EXPECT_FALSE(error.empty());
    }
    std::string records;
    ASSERT_TRUE(History().Run("SELECT COUNT(*) FROM service_records", &records));
    EXPECT_EQ(records, "0");
    EXPECT_EQ(ReadAll(local.Location().sqlitePath), before);
    EXPECT_EQ(StoredEvents(), 5u);
}

// A readout of the virtual Wardpost is in the history with the profile's
// events exactly, per day and type; a push takes them to the team's history.
TEST_P(HistoryCommandsTest, AReadoutIsInTheHistoryWithTheProfilesEvents) {
    const std::string profile = std::string(TARVIK_SOURCE_DIR) + "/examples/profile.json";
    const Json device = Json::parse(ReadAll(profile));
    std::map<std::pair<int, int>, int> perDay;  // (YYYYMMDD, type) -> events
    for (const Json& packed : device["events"]) {
        const CEventRecord event = DecodeEventRecord(packed.get<std::uint32_t>());
        ++perDay[{event.year * 10000 + event.month * 100 + event.day, event.type}];
    }
    Json expected = Json::array();
    for (const auto& [dayAndType, count] : perDay) {
        char day[16];
        std::snprintf(day, sizeof day, "%04d-%02d-%02d", dayAndType.first / 10000,
                      dayAndType.first / 100 % 100, dayAndType.first % 100);
        expected.push_back(
            {{"period", day},
             {"type", Trimmed(kReadoutEventTypeNames[static_cast<std::size_t>(dayAndType.second)])},
             {"count", count}});
    }

    CFreshHistory local(EDatabase::Sqlite);
    setenv("TARVIK_HISTORY", local.Location().sqlitePath.c_str(), 1);
    const Result readout = RunTool({"--simulate=" + profile, "readout", "--dir", m_dir});
    ASSERT_EQ(readout.status, 0) << readout.err;
    const std::string serial = device["serialNumber"];
    const auto shown = [&serial] {
        const Json devices = JsonOf({"devices"})["devices"];
        EXPECT_EQ(devices.size(), 1u);
        EXPECT_EQ(devices[0]["serialNumber"], serial);
        EXPECT_EQ(devices[0]["batteryMillivolts"], 3310);
        return JsonOf({"events", serial, "--by", "day"})["counts"];
    };
    EXPECT_EQ(shown(), expected);

    ASSERT_EQ(Run({"push", LocationText(History().Location())}).status, 0);
    setenv("TARVIK_HISTORY", LocationText(History().Location()).c_str(), 1);
    EXPECT_EQ(shown(), expected);
}

// Five devices seen at different times, as the recorder keeps them: the
// fleet filters pick those due for service and those with a low battery.
TEST_P(HistoryCommandsTest, ListsTheDevicesDueForServiceOrWithALowBattery) {
    {
        const std::unique_ptr<history::CHistoryStore> store = History().Open();
        ASSERT_TRUE(store);
        constexpr std::int64_t kDay = 86400;
        const std::int64_t now = history::UtcSecondsNow();
        std::int64_t at = 0;
        history::CHistoryRecorder recorder(
            *store, {"anna", "bench-1", "1.4.0", [&at] { return history::UtcText(at); }},
            [](const std::string& warning) { ADD_FAILURE() << warning; });
        const auto login = [&](const char* serial, std::uint32_t millivolts, std::int64_t daysAgo) {
            at = now - daysAgo * kDay;
            CLoginRecord record;
            record.device.serialNumber = serial;
            record.device.softwareVersion = 5;
            record.device.batteryMillivolts = millivolts;
            recorder.RecordLogin(record);
        };
        const auto serviced = [&](const char* serial, EServiceAction action,
                                  std::int64_t secondsAgo) {
            at = now - secondsAgo;
            recorder.RecordAction(
                {action, serial, EActionOutcome::Done, "Done", "", "", "", "", {}});
        };
        // Serviced 40 days ago, battery fine.
        login("WP0100", 3600, 40);
        serviced("WP0100", EServiceAction::EventsCleared, 40 * kDay);
        // Serviced 30 days and an hour ago, battery low; refused since.
        login("WP0200", 3200, 31);
        serviced("WP0200", EServiceAction::ServiceVisit, 30 * kDay + 3600);
        at = now - kDay;
        recorder.RecordAction({EServiceAction::ClockSet,
                               "WP0200",
                               EActionOutcome::Refused,
                               "Wrong password.",
                               "",
                               "",
                               "",
                               "",
                               {}});
        // Serviced two days ago, battery low.
        login("WP0300", 3100, 2);
        serviced("WP0300", EServiceAction::ClockSet, 2 * kDay);
        // Never serviced, battery at the limit.
        login("WP0400", 3250, 3);
        // Serviced 100 days ago, never logged in: no battery reading.
        serviced("WP0500", EServiceAction::EventsCleared, 100 * kDay);
    }
    const auto listed = [](std::vector<std::string> args) {
        args.insert(args.begin(), "devices");
        const Json devices = JsonOf(args)["devices"];
        std::string serials;
        for (const Json& device : devices) {
            serials += (serials.empty() ? "" : " ") + device["serialNumber"].get<std::string>();
        }
        return serials;
    };
    EXPECT_EQ(listed({}), "WP0100 WP0200 WP0300 WP0400 WP0500");
    EXPECT_EQ(listed({"--due", "30"}), "WP0100 WP0200 WP0400 WP0500");
    EXPECT_EQ(listed({"--due", "31"}), "WP0100 WP0400 WP0500");
    EXPECT_EQ(listed({"--battery-below", "3250"}), "WP0200 WP0300");
    EXPECT_EQ(listed({"--due", "30", "--battery-below", "3250"}), "WP0200");
    EXPECT_EQ(listed({"--due", "0", "--battery-below", "65535"}), "WP0100 WP0200 WP0300 WP0400");

    const Json head = JsonOf({"devices", "--due=30", "--battery-below=3300"});
    EXPECT_EQ(head["dueDays"], 30);
    EXPECT_EQ(head["batteryBelowMillivolts"], 3300);
    ASSERT_EQ(head["devices"].size(), 2u);
    EXPECT_EQ(head["devices"][1]["serialNumber"], "WP0400");
    EXPECT_TRUE(head["devices"][1]["daysSinceLastService"].is_null());

    // As a person reads it: never serviced shows "-".
    const Result table = Run({"devices", "--due", "31"});
    ASSERT_EQ(table.status, 0) << table.err;
    std::istringstream lines(table.out);
    std::vector<std::string> days;
    for (std::string line; std::getline(lines, line);) {
        days.push_back(line.substr(line.find_last_of(' ') + 1));
    }
    EXPECT_EQ(days, (std::vector<std::string>{"SERVICE", "40", "-", "100"}));
    const Result none = Run({"devices", "--battery-below", "0"});
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(none.out, "No matching devices in the history.\n");

    const Result csv = Run({"devices", "--battery-below", "3250", "--csv"});
    ASSERT_EQ(csv.status, 0) << csv.err;
    const auto records = ParseCsv(csv.out);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0][0], "serialNumber");
    EXPECT_EQ(records[1][0], "WP0200");
    EXPECT_EQ(records[1][6], "30");
    EXPECT_EQ(records[2][0], "WP0300");
}

INSTANTIATE_TEST_SUITE_P(Databases, HistoryCommandsTest, test::kBothDatabases, test::DatabaseName);

class HistoryCommandLineTest : public CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        setenv("TARVIK_HISTORY", (m_dir / "history.sqlite").string().c_str(), 1);
    }
    void TearDown() override {
        unsetenv("TARVIK_HISTORY");
        CliTest::TearDown();
    }
};

TEST_F(HistoryCommandLineTest, RefusesBadInputAsAUsageError) {
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"events", "WP1", "--from", "2024-02-30"},
         "history events: --from: expected a date as YYYY-MM-DD, not \"2024-02-30\"\n"},
        {{"events", "WP1", "--to", "24-1-1"},
         "history events: --to: expected a date as YYYY-MM-DD, not \"24-1-1\"\n"},
        {{"events", "WP1", "--from", "2024-02-02", "--to", "2024-02-01"},
         "history events: --from 2024-02-02 is after --to 2024-02-01\n"},
        {{"events", "WP1", "--by", "year"},
         "history events: --by: expected day, week or month, not \"year\"\n"},
        {{"events", "WP1", "--type", "Door"},
         "history events: --type: no event type \"Door\"; the types are Beacon, Radar, Infrared, "
         "Sensor, Key, Cover ON, Cover OFF, Dummy, Precip ON, Precip OFF, Type 10, Type 11, Type "
         "12, Type 13, Type 14, None\n"},
        {{"devices", "--csv", "--json"}, "history devices: --csv and --json exclude each other\n"},
        {{"export"}, "history export: give --json or --csv\n"},
        {{"export", "--csv"},
         "history export: --csv writes one file per table: give --out FOLDER\n"},
        {{"devices", "--no-history"},
         "history devices: --no-history leaves no history to work on\n"},
        {{"devices", "--due", "-1"},
         "history devices: --due: expected a number of days from 0 to 36500, not \"-1\"\n"},
        {{"devices", "--due", "a month"},
         "history devices: --due: expected a number of days from 0 to 36500, not \"a month\"\n"},
        {{"devices", "--due", "36501"},
         "history devices: --due: expected a number of days from 0 to 36500, not \"36501\"\n"},
        {{"devices", "--due", "30", "--battery-below", "3.3"},
         "history devices: --battery-below: expected millivolts from 0 to 65535, not \"3.3\"\n"},
        {{"devices", "--battery-below", "99999999999999999999"},
         "history devices: --battery-below: expected millivolts from 0 to 65535, not "
         "\"99999999999999999999\"\n"},
        {{"devices", "--battery-below", ""},
         "history devices: --battery-below: expected millivolts from 0 to 65535, not \"\"\n"},
        {{"prune", "--older-than", "a week"},
         "history prune: --older-than: expected a number of days, not \"a week\"\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), "history");
        const Result result = RunTool(args);
        EXPECT_EQ(result.status, 2) << c.message;
        EXPECT_EQ(result.err, c.message);
    }
    EXPECT_EQ(RunTool({"history", "prune"}).status, 2);
    EXPECT_EQ(RunTool({"history", "check", "--csv"}).status, 2);
    EXPECT_FALSE(fs::exists(m_dir / "history.sqlite"));
}

TEST_F(HistoryCommandLineTest, ReadsNoHistoryThatIsNotThere) {
    const Result result = RunTool({"history", "devices"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "No history at " + (m_dir / "history.sqlite").string() + "\n");
    EXPECT_FALSE(fs::exists(m_dir / "history.sqlite"));
    // --history names another one than TARVIK_HISTORY.
    const std::string other = (m_dir / "other.sqlite").string();
    EXPECT_EQ(RunTool({"history", "check", "--history", other}).err,
              "No history at " + other + "\n");
}

TEST_F(HistoryCommandLineTest, FindsADamagedFileUnsound) {
    CReadoutHeader header;
    header.readoutTime.tm_year = 124;
    header.readoutTime.tm_mday = 1;
    header.serialNumber = "WP0042";
    std::string text = ReadoutHeaderText(header);
    for (int i = 0; i < 2000; ++i) {
        text += EventLine({i % 8, 2024, 1 + i % 12, 1 + i % 28, i % 24, i % 60});
    }
    std::ofstream(m_dir / "readout.txt", std::ios::binary) << text;
    ASSERT_EQ(RunTool({"history", "import", (m_dir / "readout.txt").string()}).status, 0);
    EXPECT_EQ(RunTool({"history", "check"}).status, 0);

    // Pages in the middle of the file overwritten.
    const fs::path path = m_dir / "history.sqlite";
    const auto size = static_cast<std::streamoff>(fs::file_size(path));
    ASSERT_GT(size, 16384);
    {
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(size / 2);
        const std::string junk(8192, '\x5a');
        file.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    }
    const Result damaged = RunTool({"history", "check"});
    EXPECT_EQ(damaged.status, 1) << damaged.out;
    EXPECT_NE(damaged.err.find("not sound"), std::string::npos) << damaged.err;
}

TEST_F(HistoryCommandLineTest, AServerThatIsNotThereFailsThePushWithoutShowingAPassword) {
    const fs::path empty = m_dir / "no-server";
    fs::create_directories(empty);
    setenv("PGPASSWORD", "s3cret-Pw", 1);
    std::ofstream(m_dir / "history.sqlite").close();
    const Result result =
        RunTool({"history", "push", "postgresql:///tarvik?host=" + empty.string() + "&user=tech"});
    unsetenv("PGPASSWORD");
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("Cannot open the history postgresql://tech@/tarvik?host="),
              std::string::npos)
        << result.err;
    EXPECT_EQ((result.out + result.err).find("s3cret-Pw"), std::string::npos);

    const Result withPassword =
        RunTool({"history", "push", "postgresql://tech:s3cret-Pw@localhost/tarvik"});
    EXPECT_EQ(withPassword.status, 2);
    EXPECT_EQ((withPassword.out + withPassword.err).find("s3cret-Pw"), std::string::npos)
        << withPassword.err;
}

}  // namespace
}  // namespace tarvik::cli
