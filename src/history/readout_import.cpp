/*
 * Turns a readout text file into history rows. The file is read with a size cap, parsed, checked
 * for a serial number and hashed, and StoredReadout builds the record from it. One store.Write
 * then asks RecordExists whether that hash's uid is stored, and writes the rows through
 * WriteReadoutRows only when it is not. Any failure imports nothing and gives an error that starts
 * with the path.
 */
#include "history/readout_import.h"

#include <filesystem>

#include "device/readout_file_reader.h"
#include "files/named_file.h"
#include "files/sha256.h"
#include "history/history_store.h"
#include "history/readout_rows.h"
#include "history/sql_connection.h"
#include "history/utc_time.h"

namespace tarvik::history {
namespace {

// Larger than the event memory of any Wardpost written out.
constexpr std::uintmax_t kMaxReadoutFileBytes = 256u * 1024 * 1024;
// Uids are 32 hexadecimal digits.
constexpr int kUidDigits = 32;

CStoredReadout StoredReadout(const CReadoutFile& file, const std::string& path,
                             const std::string& sha256, const CRecordingContext& context) {
    CStoredReadout readout;
    // A date that is none stands as no time.
    const std::string at = UtcTextOfLocal(file.header.readoutTime).value_or("");
    // The uid is the first 32 of the SHA-256's 64 hex digits, so identical bytes always give an
    // identical uid; the readout time also serves as the record's recorded time.
    readout.stamp = {
        sha256.substr(0, kUidDigits),   "events-readout", file.header.serialNumber, at,
        context.operatorName,           context.host,     context.toolVersion,      "done",
        "Imported from a readout file."};
    // A file holds no start or end of its own, so both take the readout time.
    readout.startedUtc = at;
    readout.endedUtc = at;
    // A readout that reached the device's last record holds its total count.
    readout.complete = file.events.size() == file.header.counters.back();
    readout.eventsWritten = static_cast<std::uint32_t>(file.events.size());
    std::error_code ignored;
    // When the absolute path cannot be made, the error is dropped and the path is stored as it was
    // given.
    const std::filesystem::path absolute = std::filesystem::absolute(path, ignored);
    readout.filePath = absolute.empty() ? path : absolute.string();
    readout.fileSha256 = sha256;
    readout.events = file.events;
    return readout;
}

// False only when the query fails; `exists` is set only when the query succeeds.
bool RecordExists(CHistoryStore& store, const std::string& uid, bool& exists, std::string& error) {
    const std::optional<CSqlResult> found = store.Connection().Execute(
        "SELECT 1 FROM service_records WHERE uid = ?", {Text(uid)}, error);
    if (!found) {
        return false;
    }
    exists = !found->rows.empty();
    return true;
}

}  // namespace

std::optional<CReadoutImport> ImportReadoutFile(CHistoryStore& store, const std::string& path,
                                                const CRecordingContext& context,
                                                std::string& error) {
    std::string bytes;
    if (!ReadNamedFile(path, "readout file", kMaxReadoutFileBytes, bytes, error)) {
        return std::nullopt;
    }
    CReadoutFileProblem problem;
    const std::optional<CReadoutFile> file = ReadReadoutFile(bytes, problem);
    if (!file) {
        error = path + ": not a readout file: " + problem.Text();
        return std::nullopt;
    }
    if (file->header.serialNumber.empty()) {
        error = path + ": not a readout file: line 3: expected a serial number";
        return std::nullopt;
    }
    const std::string sha256 = Sha256Hex(bytes);
    const CStoredReadout readout = StoredReadout(*file, path, sha256, context);
    // alreadyThere starts false and is set inside the write, so it reports what that write found.
    CReadoutImport result{file->header.serialNumber, file->events.size(), false};
    std::string why;
    const bool written = store.Write(
        [&](std::string& failure) {
            // Short-circuit: a failed lookup writes nothing, and a uid already there skips the
            // rows yet still counts as a successful write.
            return RecordExists(store, readout.stamp.uid, result.alreadyThere, failure) &&
                   (result.alreadyThere || WriteReadoutRows(store, readout, failure));
        },
        why);
    if (!written) {
        error = path + ": not imported: " + why;
        return std::nullopt;
    }
    return result;
}

}  // namespace tarvik::history
