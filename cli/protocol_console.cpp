/*
 * Backs the encode and decode commands. Encode runs one command text through the command parser
 * and prints the finished frame as spaced hex bytes. Decode turns hex words into bytes, feeds them
 * to the receive parser and prints each complete message through the response formatter. Both
 * write diagnostics to err and, with json, one document to out, and both return an exit status.
 */
#include "protocol_console.h"

#include <cctype>
#include <cstdio>
#include <sstream>

#include "exit_status.h"
#include "interfaces/error_reporter.h"
#include "json_report.h"
#include "protocol/command_parser.h"
#include "protocol/receive_parser.h"
#include "protocol/response_formatter.h"

namespace tarvik::cli {
namespace {

// Prints each refusal on its own line, as the error window would show it.
class CStreamErrorReporter : public CErrorReporter {
public:
    explicit CStreamErrorReporter(std::ostream& err) : m_err(err) {}
    void ShowError(const std::string& text) override {
        m_err << text << '\n';
        // Remembers that a refusal was printed, so RunEncode adds its own line only when the
        // parser gave none.
        m_shown = true;
    }
    bool Shown() const { return m_shown; }

private:
    std::ostream& m_err;
    bool m_shown = false;
};

int HexValue(char c) {
    const auto u = static_cast<unsigned char>(c);
    // isxdigit is given an unsigned char value, since a negative char is outside its range.
    if (!std::isxdigit(u)) {
        return -1;
    }
    return std::isdigit(u) ? c - '0' : std::tolower(u) - 'a' + 10;
}

// A token is one byte of one or two hex digits, or an even run of hex digits
// such as "01001203".
bool AppendHexToken(const std::string& token, std::vector<std::uint8_t>& bytes) {
    // Every digit is checked before any byte is added, so a refused token leaves bytes as it was.
    for (char c : token) {
        if (HexValue(c) < 0) {
            return false;
        }
    }
    // One digit is a whole byte: "7" gives 0x07. Longer tokens pair their digits: "0a12" gives
    // 0x0a and 0x12, and "123" is refused.
    if (token.size() == 1) {
        bytes.push_back(static_cast<std::uint8_t>(HexValue(token[0])));
        return true;
    }
    if (token.size() % 2 != 0) {
        return false;
    }
    for (std::size_t i = 0; i < token.size(); i += 2) {
        bytes.push_back(
            static_cast<std::uint8_t>(HexValue(token[i]) * 16 + HexValue(token[i + 1])));
    }
    return true;
}

}  // namespace

int RunEncode(const std::vector<std::string>& args, bool json, std::ostream& out,
              std::ostream& err) {
    // The command and its arguments must come as one quoted argument; separate words are not
    // joined.
    if (args.size() != 1) {
        err << "encode takes one argument, the whole command text in quotes: "
               "tarvik-cli encode \"PR 260\"\n";
        return kExitUsage;
    }
    CFrameBuffer frame{};
    CStreamErrorReporter errors(err);
    if (!ParseCommand(args[0], frame, errors)) {
        if (!errors.Shown()) {
            err << "command refused\n";
        }
        if (json) {
            // JSON mode still writes a document, so a caller reading out always gets one.
            out << JsonText({{"ok", false}}) << '\n';
        }
        return kExitFailed;
    }
    // After a successful parse the completed frame's length is taken as present; only that many
    // bytes are printed, e.g. "01 00 12".
    const std::size_t size = CompleteFrame(frame).value();
    std::string hexFrame;
    for (std::size_t i = 0; i < size; ++i) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", frame[i]);
        hexFrame += (i == 0 ? "" : " ") + std::string(hex);
    }
    if (json) {
        out << JsonText({{"frame", hexFrame}, {"ok", true}}) << '\n';
    } else {
        out << hexFrame << '\n';
    }
    return kExitOk;
}

int RunDecode(const std::vector<std::string>& args, bool json, std::ostream& out,
              std::ostream& err) {
    std::vector<std::uint8_t> bytes;
    for (const std::string& arg : args) {
        std::istringstream words(arg);
        std::string token;
        // Each argument is also split at spaces, so "01 00" in quotes and as two arguments give
        // the same bytes.
        while (words >> token) {
            if (!AppendHexToken(token, bytes)) {
                err << "Not a hexadecimal byte: \"" << token << "\"\n";
                return kExitUsage;
            }
        }
    }
    if (bytes.empty()) {
        err << "decode needs the received bytes in hexadecimal: tarvik-cli decode 01 00 12 03 11\n";
        return kExitUsage;
    }
    CReceiveParser parser;
    parser.ParseReceivedBytes(bytes.data(), bytes.size());
    // Bytes that hold no complete frame are a failure, not a usage error.
    if (parser.IsEmpty()) {
        err << "No complete frame in the given bytes\n";
        return kExitFailed;
    }
    int status = kExitOk;
    Json messages = Json::array();
    while (auto message = parser.RemoveHead()) {
        std::string text;
        if (FormatResponse(message->m_frame, text)) {
            messages.push_back(text);
        } else {
            err << "Message id " << int(message->MessageId()) << " is not in the command table\n";
            // An unknown message id fails the run, but the remaining messages are still formatted
            // and printed.
            status = kExitFailed;
        }
    }
    if (json) {
        out << JsonText({{"messages", messages}, {"ok", status == kExitOk}}) << '\n';
    } else {
        for (const auto& text : messages) {
            out << text.get<std::string>() << '\n';
        }
    }
    return status;
}

}  // namespace tarvik::cli
