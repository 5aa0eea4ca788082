/*
 * Checks that ReadReadoutFile turns what ReadoutHeaderText and EventLine write back into an equal
 * header and event list, and that it refuses broken text while naming the line and what it
 * expected there. SomeHeader and kEvents are fixed inputs, and FileText joins them into a whole
 * file. The round-trip test also reads the same file with bare line feeds, without its final line
 * end, and as a header with no events. Damaged swaps one CRLF line of a good file for other text,
 * and the refusal tests match the reported line number and expectation against each case.
 */
#include "device/readout_file_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/readout_file.h"

namespace tarvik::test {
namespace {

// Header values sit near the edges of what the file holds: a serial number with a space, a tab and
// trailing text, a negative pulse width, a sensor pause at the largest 32-bit unsigned value, and
// a zero key blink count.
CReadoutHeader SomeHeader() {
    CReadoutHeader header;
    // tm_year counts from 1900 and tm_mon from 0, so these fields give 15 December 2026 07:09:59.
    header.readoutTime.tm_year = 2026 - 1900;
    header.readoutTime.tm_mon = 11;
    header.readoutTime.tm_mday = 15;
    header.readoutTime.tm_hour = 7;
    header.readoutTime.tm_min = 9;
    header.readoutTime.tm_sec = 59;
    header.serialNumber = "WP-00042 \tx";
    header.softwareVersion = "0x17";
    header.hardwareVersion = "0x02";
    header.batteryVoltage = "3.581 V";
    header.batteryLevel = "87 %";
    header.beaconAlwaysOn = 1;
    header.keySensor = 1;
    header.eventsReadout = 1;
    header.pulseWidth = -12;
    header.sensorBlinkCount = 3;
    header.sensorPause = 4294967295u;
    header.keyBlinkCount = 0;
    header.keyBlinkPause = 250;
    header.counters = {42, 0, 7, 123456, 1, 2, 3, 4, 123515};
    return header;
}

// Every type, and fields at the ends of what a record holds.
const std::vector<CEventRecord> kEvents = {
    {0, 2024, 3, 5, 7, 9},    {4, 2024, 3, 5, 7, 9},     {15, 2000, 0, 31, 0, 0},
    {9, 2063, 15, 0, 31, 63}, {5, 2026, 12, 15, 23, 59}, {10, 2026, 1, 1, 0, 0},
};

// The header text followed by one EventLine per event, in the order given.
std::string FileText(const CReadoutHeader& header, const std::vector<CEventRecord>& events) {
    std::string text = ReadoutHeaderText(header);
    for (const CEventRecord& event : events) {
        text += EventLine(event);
    }
    return text;
}

// Erasing one byte at each found "\r\n" removes only the CR; for example "a\r\nb\r\n" becomes
// "a\nb\n".
std::string WithLineFeeds(std::string text) {
    for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) {
        text.erase(at, 1);
    }
    return text;
}

// Rewriting the parsed file must give the same text as the input. The size is asserted before the
// loop so that file.events[i] stays in range.
void ExpectSame(const CReadoutFile& file, const CReadoutHeader& header,
                const std::vector<CEventRecord>& events) {
    // Written again, it is the same file.
    EXPECT_EQ(FileText(file.header, file.events), FileText(header, events));
    EXPECT_EQ(file.header.serialNumber, header.serialNumber);
    EXPECT_EQ(file.header.batteryLevel, header.batteryLevel);
    EXPECT_EQ(file.header.counters, header.counters);
    ASSERT_EQ(file.events.size(), events.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(EventLine(file.events[i]), EventLine(events[i]));
    }
}

TEST(ReadoutFileReader, ReadsBackWhatTheWriterWrote) {
    const CReadoutHeader header = SomeHeader();
    const std::string crlf = FileText(header, kEvents);
    const std::string lf = WithLineFeeds(crlf);
    // Drops the final line feed, so the last event line has no line end.
    const std::string lfWithoutLastEnd = lf.substr(0, lf.size() - 1);
    // The last of the four inputs is the header alone, and for it the expected event list is
    // empty.
    for (const std::string& text : {crlf, lf, lfWithoutLastEnd, ReadoutHeaderText(header)}) {
        CReadoutFileProblem problem;
        const auto file = ReadReadoutFile(text, problem);
        ASSERT_TRUE(file) << problem.Text();
        ExpectSame(*file, header,
                   text == ReadoutHeaderText(header) ? std::vector<CEventRecord>{} : kEvents);
    }
}

// Empty battery voltage and level texts must come back as empty strings and must not be refused.
TEST(ReadoutFileReader, KeepsEmptyBatteryTexts) {
    CReadoutHeader header = SomeHeader();
    header.batteryVoltage.clear();
    header.batteryLevel.clear();
    CReadoutFileProblem problem;
    const auto file = ReadReadoutFile(FileText(header, kEvents), problem);
    ASSERT_TRUE(file) << problem.Text();
    EXPECT_EQ(file->header.batteryVoltage, "");
    EXPECT_EQ(file->header.batteryLevel, "");
}

// A line of a good file replaced, and where the reader says the file goes wrong.
struct Damage {
    // A number past the last line appends the text as a new line.
    std::size_t line;  // from 1; past the end appends
    std::string text;
    const char* expected;
};

// Splits on CRLF by jumping past each pair, swaps or appends the line, then adds CRLF after every
// line. For example, "a\r\nb\r\n" with {1, "x"} gives "x\r\nb\r\n", and with {3, "c"} gives
// "a\r\nb\r\nc\r\n".
std::string Damaged(const std::string& good, const Damage& damage) {
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < good.size();) {
        const std::size_t end = good.find("\r\n", start);
        lines.push_back(good.substr(start, end - start));
        start = end + 2;
    }
    if (damage.line > lines.size()) {
        lines.push_back(damage.text);
    } else {
        lines[damage.line - 1] = damage.text;
    }
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\r\n";
    }
    return text;
}

// The cases cover an impossible date, an unpadded hour, a zero byte inside a text (kept because
// the string is built with its length of 33), leading spaces, a missing unit, "-0", a value one
// past the 32-bit range, a plus sign, a count without its space, and event lines with a short
// minute, a wrong or lower-case type name, a year before 2000, a trailing space, and an empty
// line.
TEST(ReadoutFileReader, RefusesWhatIsNotAReadoutFileNamingTheLine) {
    const std::string good = FileText(SomeHeader(), kEvents);
    const Damage damages[] = {
        {1, "Hello", "\"Readout Date\" and a tab"},
        {1, "Readout Date         \t2026-02-30 07:09:59", "date and time as YYYY-MM-DD HH:MM:SS"},
        {1, "Readout Date         \t2026-12-15 7:09:59", "date and time as YYYY-MM-DD HH:MM:SS"},
        {2, "x", "an empty line"},
        {3, "Serial Number\tWP", "\"Serial Number\" and a tab"},
        {7, std::string("Battery Status       \t3.6\0 V  9 %", 33), "a text without zero bytes"},
        {10, "  Beacon Always On   \tYes", "\"Beacon Always On\", a tab and ON or OFF"},
        {18, "Out 2 Pulse Width    \t12", "\"Out 2 Pulse Width\", a tab and a number of ms"},
        {18, "Out 2 Pulse Width    \t-0 ms", "\"Out 2 Pulse Width\", a tab and a number of ms"},
        {20, "Sensor Pause         \t4294967296 ms", "\"Sensor Pause\", a tab and a number of ms"},
        {21, "Key Blink Count      \t+1", "\"Key Blink Count\", a tab and a number"},
        {24, "Beacons Count       \t42", "\"Beacons Count\", a space, a tab and a count"},
        {25, "Radar Count         \t000000", "\"Radar Count\", a space, a tab and a count"},
        {34, "Event List:", "\"Events List:\""},
        {36, "Key        \t2024-03-05\t07:9", "an event line"},
        {37, "Keys       \t2024-03-05\t07:09", "an event line"},
        {38, "Key        \t1999-03-05\t07:09", "an event line"},
        {39, "Key        \t2024-16-05\t07:09", "an event line"},
        {40, "key        \t2024-03-05\t07:09", "an event line"},
        {41, "Key        \t2024-03-05\t07:09 ", "an event line"},
        {42, "", "an event line"},
    };
    for (const Damage& damage : damages) {
        CReadoutFileProblem problem;
        EXPECT_FALSE(ReadReadoutFile(Damaged(good, damage), problem)) << damage.text;
        // The reported line must be exactly the damaged one, while the expected text only has to
        // appear somewhere within the problem's description.
        EXPECT_EQ(problem.line, damage.line) << damage.text;
        EXPECT_NE(problem.expected.find(damage.expected), std::string::npos)
            << damage.text << ": " << problem.Text();
    }
}

// Each cut file must fail where its text runs out, and the message must have the exact form "line
// N: expected ..., but the file ends".
TEST(ReadoutFileReader, NamesTheLineWhereAShortFileEnds) {
    const std::string header = ReadoutHeaderText(SomeHeader());
    const struct {
        std::string text;
        std::size_t line;
        const char* expected;
    } cases[] = {
        {"", 1, "\"Readout Date\" and a tab, but the file ends"},
        {header.substr(0, header.find("Features")), 9, "\"Features Setting:\", but the file ends"},
        {header.substr(0, header.size() - 2), 35, "an empty line, but the file ends"},
    };
    for (const auto& c : cases) {
        CReadoutFileProblem problem;
        EXPECT_FALSE(ReadReadoutFile(c.text, problem));
        EXPECT_EQ(problem.Text(), "line " + std::to_string(c.line) + ": expected " + c.expected);
    }
}

}  // namespace
}  // namespace tarvik::test
