/*
 * Names the visit report file and writes it. The file is created under a free name, and the write
 * counts as done only when it takes every byte and the sync and close both succeed. Any failure
 * yields an error naming the attempted path, the absolute folder and the file's reason.
 */
#include "app/visit_report_file.h"

#include <filesystem>

#include "device/login_readout.h"
#include "files/file_error_lines.h"

namespace tarvik {
namespace {

// An empty folder leaves the bare name, which resolves in the current folder.
std::string InFolder(const std::string& folder, const std::string& name) {
    return folder.empty() ? name : (std::filesystem::path(folder) / name).string();
}

}  // namespace

std::string VisitReportFileName(const std::string& serialNumber, const std::tm& started) {
    return SerialAndTimeName(serialNumber.empty() ? std::string("no-serial") : serialNumber,
                             started) +
           "_visit.txt";
}

bool WriteVisitReportFile(const std::string& folder, std::string name, const std::string& text,
                          std::string& path, std::string& error, const CFileSystemCalls& calls) {
    CNewFile file;
    const ENewFile made = CreateUnderFreeName(name, [&](const std::string& tried) {
        return file.Create(InFolder(folder, tried), calls);
    });
    const std::string tried = InFolder(folder, name);
    if (made == ENewFile::Created && file.Write(text) == text.size() && file.SyncAndClose()) {
        path = tried;
        return true;
    }
    error = "Can not write to file " + tried + FolderLine(AbsoluteFolder(folder)) +
            ReasonLine(file.Error());
    return false;
}

}  // namespace tarvik
