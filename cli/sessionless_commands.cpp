/*
 * Runs the commands that need no device session: listing the HID devices of a vendor and checking
 * a modification file. The check reads the file, splits it as the device would receive it, parses
 * each modification on its own and adds a problem for text left after the list's end. Problems go
 * to err as "path:line: problem" lines, and a summary or JSON document goes to out.
 */
#include "sessionless_commands.h"

#include <cstdio>

#include "exit_status.h"
#include "files/file_error_lines.h"
#include "files/named_file.h"
#include "frontend/platforms.h"
#include "interfaces/error_reporter.h"
#include "interfaces/settings.h"
#include "json_report.h"
#include "modification/modification_sequence.h"
#include "modification_listing.h"
#include "protocol/command_parser.h"
#include "protocol/text_encoding.h"

namespace tarvik::cli {
namespace {

// Keeps the parser's refusals as one line of text.
class CRecordingReporter : public CErrorReporter {
public:
    void ShowError(const std::string& text) override {
        // The text is converted for display and its line breaks become spaces, so a refusal fits
        // on the one line its problem is printed on.
        std::string line = Local8BitToUtf8(text);
        for (char& c : line) {
            c = c == '\n' ? ' ' : c;
        }
        // Several refusals of one modification are joined with "; ".
        m_text += (m_text.empty() ? "" : "; ") + line;
    }
    const std::string& Text() const { return m_text; }

private:
    std::string m_text;
};

std::string HexId(int id) {
    char text[8];
    // Gives at least four lowercase digits after "0x": 1155 gives "0x0483".
    std::snprintf(text, sizeof text, "0x%04x", static_cast<unsigned>(id));
    return text;
}

}  // namespace

int ListDevices(const GlobalOptions& options, std::ostream& out, std::ostream& err) {
    std::string error;
    auto platform = frontend::CreatePlatform(options, error);
    if (!platform) {
        err << error << '\n';
        return kExitFailed;
    }
    // Without a vendor id in the options, the one from default settings is used.
    const int vendor = options.vendorId.value_or(CSettings{}.usbVendorId);
    Json devices = Json::array();
    for (const HidDeviceInfo& device : platform->EnumerateDevices()) {
        if (device.vendorId == vendor) {
            devices.push_back({{"path", device.path},
                               {"vendorId", HexId(device.vendorId)},
                               {"productId", HexId(device.productId)}});
        }
    }
    // Finding none is a failure, though JSON output still carries the empty list with ok false.
    const bool found = !devices.empty();
    if (!found) {
        err << "No device of vendor " << HexId(vendor) << " found.\n";
    }
    if (options.json) {
        out << JsonText({{"devices", devices}, {"ok", found}}) << '\n';
    } else {
        for (const auto& device : devices) {
            // One device per line: the path, a tab, then the vendor and product ids joined by a
            // colon.
            out << device["path"].get<std::string>() << '\t'
                << device["vendorId"].get<std::string>() << ':'
                << device["productId"].get<std::string>() << '\n';
        }
    }
    return found ? kExitOk : kExitFailed;
}

int CheckModificationFile(const std::string& path, bool json, std::ostream& out,
                          std::ostream& err) {
    std::string bytes;
    if (std::string why;
        !ReadNamedFile(path, "modification file", kMaxModificationFileBytes, bytes, why)) {
        err << "Unable to open file " << path << FolderLine(FolderOf(path)) << '\n' << why << '\n';
        return kExitFailed;
    }
    const CModificationListing listing = ListModifications(bytes);
    Json problems = Json::array();
    for (const CModificationLine& modification : listing.modifications) {
        // A fresh reporter and frame for each line keep one line's refusals out of the next.
        CRecordingReporter refusals;
        CFrameBuffer frame{};
        if (!ParseCommand(modification.text, frame, refusals)) {
            std::string why = refusals.Text().empty() ? "command refused" : refusals.Text();
            problems.push_back({{"line", modification.lineNumber}, {"problem", why}});
        }
    }
    // Text after the list's end is reported against its first line, since the device would never
    // receive it.
    if (listing.firstUnsentLine != 0) {
        problems.push_back({{"line", listing.firstUnsentLine},
                            {"problem", "not sent: " + ListEndReason(listing)}});
    }
    // Problems go to err in both output modes.
    for (const auto& problem : problems) {
        err << path << ':' << problem["line"].get<std::size_t>() << ": "
            << problem["problem"].get<std::string>() << '\n';
    }
    const bool ok = problems.empty();
    if (json) {
        out << JsonText({{"modifications", listing.modifications.size()},
                         {"problems", problems},
                         {"ok", ok}})
            << '\n';
    } else {
        out << listing.modifications.size() << " modifications in " << path << ", "
            << (ok ? "all accepted" : std::to_string(problems.size()) + " problems") << '\n';
    }
    return ok ? kExitOk : kExitFailed;
}

}  // namespace tarvik::cli
