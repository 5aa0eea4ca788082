#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <system_error>

namespace tarvik {

// The operating system's file calls that a new file is made and written
// with, as one table, so that a test can stand in for a disk that fails where
// a real one hardly ever does (a sync, a close).
struct CFileSystemCalls {
    // Creates a file that does not exist yet and opens it for writing: its
    // descriptor, or -1 with errno set (EEXIST when the name is taken).
    int (*createNew)(const char* path);
    // The number of bytes written, 0 to size, or -1 with errno set.
    long long (*write)(int descriptor, const char* data, std::size_t size);
    bool (*truncate)(int descriptor, std::uint64_t size);
    // Has the file's bytes on the storage device.
    bool (*sync)(int descriptor);
    // Releases the descriptor in any case; false when the system reports an
    // error it found on the way.
    bool (*close)(int descriptor);
};

// The calls of the system the program runs on.
const CFileSystemCalls& SystemFileCalls();
// The same, but a file they make is for its owner's eyes only (it holds a secret).
const CFileSystemCalls& PrivateFileCalls();

enum class ENewFile { Created, NameTaken, Failed };

// A file this program made itself and writes only through the descriptor it
// was made with: whatever is put under its name later (another file, a
// symbolic link) is never written to, and no existing file is overwritten.
class CNewFile {
public:
    CNewFile() = default;
    // Closes a file still open, on a path where its result no longer matters.
    ~CNewFile();
    CNewFile(const CNewFile&) = delete;
    CNewFile& operator=(const CNewFile&) = delete;

    // Creates an empty file at `path` only if nothing of that name exists
    // there, in one step.
    ENewFile Create(const std::string& path, const CFileSystemCalls& calls = SystemFileCalls());
    bool IsOpen() const { return m_descriptor >= 0; }
    // Writes as many of the bytes as the file system takes, in order, and
    // says how many that was: all of them unless a write failed.
    std::size_t Write(const std::string& bytes);
    // Cuts the file back to its first `size` bytes.
    bool Truncate(std::uint64_t size);
    // Has the file on the storage device, then closes it: true only when
    // both worked. The file is closed in any case.
    bool SyncAndClose();
    // Why the first call that failed since the file was created did: the
    // system's error; empty while nothing failed.
    const std::error_code& Error() const { return m_error; }

private:
    // Keeps errno as the reason of the first failure.
    void NoteError();

    const CFileSystemCalls* m_calls = nullptr;
    int m_descriptor = -1;
    std::error_code m_error;
};

// Creates a new file named `name` or, when a file of that name exists
// already, under the first free name_2.ext, name_3.ext, ...: an earlier file
// is never overwritten. `create` makes the file of a name (in whatever folder
// it belongs); `name` becomes the name tried last.
ENewFile CreateUnderFreeName(std::string& name,
                             const std::function<ENewFile(const std::string& name)>& create);

}  // namespace tarvik
