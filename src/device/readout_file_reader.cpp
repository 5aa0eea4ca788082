/*
 * Parses a readout text file back into a header and events, accepting only text that
 * ReadoutHeaderText and EventLine could have written. CLines hands out lines one at a time and
 * counts them. CReader walks the header in the writer's order, then treats every remaining line as
 * an event. Each expectation goes through Take and Check, which stop at the first departure and
 * record its line number and what was expected in the caller's CReadoutFileProblem. Most values
 * are written again with the writer's format and compared as text, so leading zeros, signs and
 * separators must match exactly.
 */
#include "device/readout_file_reader.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

namespace tarvik {
namespace {

constexpr const char* kEventLineShape =
    "an event line: a type name (Beacon, Radar, …), a tab, a date as YYYY-MM-DD, a tab and a "
    "time as HH:MM";

// A label as a person reads it: without its padding and tab.
std::string LabelOf(const char* format) {
    // Example: "  Beacon Always On   \t%s\r\n" gives "\"Beacon Always On\"", the text up to the
    // tab with blanks trimmed on both sides.
    std::string label(format, std::strcspn(format, "\t"));
    label.erase(label.find_last_not_of(' ') + 1);
    label.erase(0, label.find_first_not_of(' '));
    return "\"" + label + "\"";
}

// The line's text as the writer composed it, without its line end.
std::string WithoutLineEnds(std::string text) {
    // Lets a composed EventLine, which ends in CR LF, be compared with a line that CLines has
    // already stripped.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return text;
}

template <typename Number>
std::string Formatted(const char* format, Number value) {
    // 32 bytes hold any 32-bit number in the formats used here.
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Digits only, as large as the type allows.
template <typename Number>
bool ParseDigits(const std::string& text, Number& value) {
    // Every caller parses into std::uint32_t, whose largest value has 10 digits. The cap of 20
    // keeps the loop short, and a sum that wraps for 11 to 20 digits is refused by the length test
    // below. Leading zeros pass here: "00042" gives 42.
    if (text.empty() || text.size() > 20) {
        return false;
    }
    std::uint64_t sum = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        sum = sum * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (sum > static_cast<std::uint64_t>(std::numeric_limits<Number>::max()) || text.size() > 10) {
        return false;
    }
    value = static_cast<Number>(sum);
    return true;
}

// A number exactly as `format` writes it, nothing before or after.
bool ParseUnsigned(const std::string& text, const char* format, std::uint32_t& value) {
    // The round trip refuses digits the format would not write. With "%u", "007" fails because 7
    // prints as "7". With "%05u", "00042" passes but "0042" and "000042" fail.
    return ParseDigits(text, value) && Formatted(format, value) == text;
}

bool ParseSigned(const std::string& text, std::int32_t& value) {
    // Only a leading '-' counts as a sign; "+5" fails in ParseDigits.
    const bool negative = !text.empty() && text[0] == '-';
    std::uint32_t magnitude = 0;
    if (!ParseDigits(text.substr(negative ? 1 : 0), magnitude) ||
        magnitude > (negative ? 2147483648u : 2147483647u)) {
        return false;
    }
    value = negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude))
                     : static_cast<std::int32_t>(magnitude);
    // The round trip refuses "-0" and leading zeros, since %d writes neither.
    return Formatted("%d", value) == text;
}

// Digits at `at`, `width` of them, within first to last.
bool Field(const std::string& text, std::size_t at, std::size_t width, int first, int last,
           int& value) {
    std::uint32_t number = 0;
    // The width is fixed, so leading zeros belong to the field: "07" at width 2 gives 7.
    if (text.size() < at + width || !ParseDigits(text.substr(at, width), number)) {
        return false;
    }
    value = static_cast<int>(number);
    return value >= first && value <= last;
}

int DaysInMonth(int year, int month) {
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Gregorian rule: a year divisible by 100 is a leap year only when it is also divisible by
    // 400. month must be 1 to 12 to index kDays.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

// "YYYY-MM-DD HH:MM:SS", a real date and time.
bool ParseReadoutDate(const std::string& text, std::tm& time) {
    int year = 0;
    int month = 0;
    int day = 0;
    // The || chain stops at the first failure, so DaysInMonth only sees a month already checked to
    // lie in 1 to 12. Seconds may be 60 for a leap second. Hour, minute and second go straight
    // into time as they are parsed.
    if (text.size() != 19 || !Field(text, 0, 4, 1, 9999, year) ||
        !Field(text, 5, 2, 1, 12, month) || !Field(text, 8, 2, 1, DaysInMonth(year, month), day) ||
        !Field(text, 11, 2, 0, 23, time.tm_hour) || !Field(text, 14, 2, 0, 59, time.tm_min) ||
        !Field(text, 17, 2, 0, 60, time.tm_sec)) {
        return false;
    }
    time.tm_year = year - 1900;
    time.tm_mon = month - 1;
    time.tm_mday = day;
    // Field skips the separators at offsets 4, 7, 10, 13 and 16; writing the date back with the
    // writer's format and comparing makes those match too.
    char written[32];
    std::strftime(written, sizeof written, "%Y-%m-%d %H:%M:%S", &time);
    return text == written;
}

// An event line, fields within what a record's bits can hold.
bool ParseEventLine(const std::string& line, CEventRecord& event) {
    // Every type name has the same length, 11, so the first one gives it. The 17 covers a tab,
    // YYYY-MM-DD, a tab and HH:MM.
    const std::size_t nameLength = std::strlen(kReadoutEventTypeNames[0]);
    if (line.size() != nameLength + 17) {
        return false;
    }
    const std::string name = line.substr(0, nameLength);
    // The type stays -1 only when no padded name matches exactly, and then the line fails.
    event.type = -1;
    for (std::size_t type = 0; type < kReadoutEventTypeNames.size(); ++type) {
        if (name == kReadoutEventTypeNames[type]) {
            event.type = static_cast<int>(type);
        }
    }
    const std::size_t at = nameLength + 1;
    // These ranges are looser than a calendar (month 0 and minute 63 pass). The final comparison
    // with EventLine refuses any line the writer would not have produced, such as one with blanks
    // in place of a tab.
    return event.type >= 0 && Field(line, at, 4, 2000, 2063, event.year) &&
           Field(line, at + 5, 2, 0, 15, event.month) && Field(line, at + 8, 2, 0, 31, event.day) &&
           Field(line, at + 11, 2, 0, 31, event.hour) &&
           Field(line, at + 14, 2, 0, 63, event.minute) &&
           WithoutLineEnds(EventLine(event)) == line;
}

// The file line by line, each without its line end.
class CLines {
public:
    // Keeps a reference only, so the bytes must outlive this object, as they do inside
    // ReadReadoutFile.
    explicit CLines(const std::string& bytes) : m_bytes(bytes) {}

    bool AtEnd() const { return m_next >= m_bytes.size(); }
    // After Next, this is the 1-based number of the line it returned; it is 0 before the first
    // line.
    std::size_t Number() const { return m_number; }

    // The next line; false at the end of the file.
    bool Next(std::string& line) {
        if (AtEnd()) {
            return false;
        }
        // A last line without LF runs to the end of the bytes. A final LF leaves m_next at the
        // end, so no empty line follows it.
        std::size_t end = m_bytes.find('\n', m_next);
        const std::size_t after = end == std::string::npos ? m_bytes.size() : end + 1;
        end = end == std::string::npos ? m_bytes.size() : end;
        // A CR is dropped only when it comes just before an LF, so CR LF and LF files read alike;
        // a last line without LF keeps any trailing CR.
        if (end > m_next && end < m_bytes.size() && m_bytes[end - 1] == '\r') {
            --end;
        }
        line.assign(m_bytes, m_next, end - m_next);
        m_next = after;
        ++m_number;
        return true;
    }

private:
    const std::string& m_bytes;
    std::size_t m_next = 0;
    std::size_t m_number = 0;
};

class CReader {
public:
    CReader(const std::string& bytes, CReadoutFileProblem& problem)
        : m_lines(bytes), m_problem(problem) {}

    bool Header(CReadoutHeader& header) {
        std::string text;
        // Each step mirrors one line of ReadoutHeaderText, in the writer's order. The || chain
        // stops at the first step that fails, and that step has already filled the problem.
        if (!Labelled("Readout Date         \t", text) ||
            !Check(ParseReadoutDate(text, header.readoutTime),
                   "\"Readout Date\", a tab and the date and time as YYYY-MM-DD HH:MM:SS") ||
            !Empty() || !Labelled("Serial Number        \t", header.serialNumber) ||
            !Labelled("Software Version     \t", header.softwareVersion) ||
            !Labelled("Hardware Version     \t", header.hardwareVersion) || !Empty() ||
            !Battery(header) || !Empty() || !Exactly("Features Setting:")) {
            return false;
        }
        for (const CReadoutSwitchLine& line : kReadoutFeatureLines) {
            if (!Labelled(line.format, text) ||
                !Check(text == "ON" || text == "OFF",
                       LabelOf(line.format) + ", a tab and ON or OFF")) {
                return false;
            }
            // Check accepted only ON or OFF, so the switch becomes 1 or 0.
            header.*line.value = text == "ON" ? 1 : 0;
        }
        if (!Empty() || !Labelled("Out 2 Pulse Width    \t", text) ||
            !Check(EndsWithMs(text) && ParseSigned(text, header.pulseWidth),
                   "\"Out 2 Pulse Width\", a tab and a number of ms")) {
            return false;
        }
        for (const CReadoutSettingLine& line : kReadoutSettingLines) {
            // Only the pause settings carry " ms" in their format. A blink count goes to
            // ParseUnsigned whole, so "3 ms" fails there.
            const bool inMs = std::strstr(line.format, " ms") != nullptr;
            if (!Labelled(line.format, text) ||
                !Check((!inMs || EndsWithMs(text)) && ParseUnsigned(text, "%u", header.*line.value),
                       LabelOf(line.format) + ", a tab and a number" + (inMs ? " of ms" : ""))) {
                return false;
            }
        }
        if (!Empty()) {
            return false;
        }
        for (std::size_t k = 0; k < kReadoutCounterNames.size(); ++k) {
            // The writer prints the name, a space and a tab, so the label searched for includes
            // that space.
            const std::string label = std::string(kReadoutCounterNames[k]) + " \t";
            if (!Labelled(label.c_str(), text) ||
                !Check(ParseUnsigned(text, "%05u", header.counters[k]),
                       LabelOf(kReadoutCounterNames[k]) +
                           ", a space, a tab and a count of at least five digits")) {
                return false;
            }
        }
        // The events follow the empty line after "Events List:"; a file with no events may end
        // here.
        return Empty() && Exactly("Events List:") && Empty();
    }

    bool Events(std::vector<CEventRecord>& events) {
        std::string line;
        while (m_lines.Next(line)) {
            CEventRecord event{};
            // Every remaining line must be an event, so a blank line after the last event, such as
            // an extra CR LF at the end, is refused.
            if (!Check(ParseEventLine(line, event), kEventLineShape)) {
                return false;
            }
            events.push_back(event);
        }
        return true;
    }

private:
    // The next line, or a problem naming what was expected where the file ends.
    bool Take(const std::string& expected) {
        if (m_lines.Next(m_line)) {
            return true;
        }
        m_problem = {m_lines.Number() + 1, expected + ", but the file ends"};
        return false;
    }

    bool Check(bool fine, const std::string& expected) {
        if (!fine) {
            // Number() is the line just taken, the one that failed.
            m_problem = {m_lines.Number(), expected};
        }
        return fine;
    }

    bool Exactly(const std::string& text) {
        const std::string expected = "\"" + text + "\"";
        return Take(expected) && Check(m_line == text, expected);
    }

    bool Empty() { return Take("an empty line") && Check(m_line.empty(), "an empty line"); }

    // A line that starts with the label of `format` (up to and with its
    // tab); its value is the rest of it.
    bool Labelled(const char* format, std::string& value) {
        // The label runs up to and including the tab, so the line must match the padding and the
        // tab exactly.
        const std::string label(format, std::strcspn(format, "\t") + 1);
        const std::string expected = LabelOf(format) + " and a tab";
        if (!Take(expected) || !Check(m_line.compare(0, label.size(), label) == 0, expected)) {
            return false;
        }
        value = m_line.substr(label.size());
        // The file is written from C texts, which end at a zero byte.
        return Check(value.find('\0') == std::string::npos,
                     LabelOf(format) + ", a tab and a text without zero bytes");
    }

    // The voltage and the level, two spaces between them.
    bool Battery(CReadoutHeader& header) {
        std::string text;
        if (!Labelled("Battery Status       \t", text)) {
            return false;
        }
        // The first two-space gap splits the value: the voltage cannot hold two spaces, while the
        // level keeps whatever follows the gap.
        const std::size_t gap = text.find("  ");
        if (!Check(gap != std::string::npos,
                   "\"Battery Status\", a tab, the voltage, two spaces and the level")) {
            return false;
        }
        header.batteryVoltage = text.substr(0, gap);
        header.batteryLevel = text.substr(gap + 2);
        return true;
    }

    // Takes " ms" off the end of a value.
    static bool EndsWithMs(std::string& text) {
        const std::string unit = " ms";
        if (text.size() < unit.size() ||
            text.compare(text.size() - unit.size(), unit.size(), unit) != 0) {
            return false;
        }
        // Changes the caller's text, leaving only the number.
        text.resize(text.size() - unit.size());
        return true;
    }

    CLines m_lines;
    CReadoutFileProblem& m_problem;
    std::string m_line;
};

}  // namespace

std::string CReadoutFileProblem::Text() const {
    return "line " + std::to_string(line) + ": expected " + expected;
}

std::optional<CReadoutFile> ReadReadoutFile(const std::string& bytes,
                                            CReadoutFileProblem& problem) {
    CReadoutFile file;
    CReader reader(bytes, problem);
    // Events runs only after a complete header. On failure the problem already holds the first
    // departure; on success it is left unchanged.
    if (!reader.Header(file.header) || !reader.Events(file.events)) {
        return std::nullopt;
    }
    return file;
}

}  // namespace tarvik
