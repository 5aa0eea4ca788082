#include "device/new_file.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <limits>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tarvik {
namespace {

#ifdef _WIN32

int CreateNew(const char* path) {
    // The Windows C library ignores fopen's "x" and would truncate a file of
    // that name; _O_EXCL makes the same check where it takes effect.
    return _open(path, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                 _S_IREAD | _S_IWRITE);
}

// Windows gives a new file the folder's access rights, which are the user's own
// in the user's folders.
int CreateNewPrivate(const char* path) {
    return CreateNew(path);
}

long long Write(int descriptor, const char* data, std::size_t size) {
    return _write(descriptor, data, static_cast<unsigned>(std::min<std::size_t>(size, INT_MAX)));
}

bool Truncate(int descriptor, std::uint64_t size) {
    return size <= static_cast<std::uint64_t>(LLONG_MAX) &&
           _chsize_s(descriptor, static_cast<long long>(size)) == 0;
}

bool Sync(int descriptor) {
    return _commit(descriptor) == 0;
}

bool Close(int descriptor) {
    return _close(descriptor) == 0;
}

#else

int CreateNew(const char* path) {
    // With O_EXCL a symbolic link of that name counts as taken, never as a
    // way to another file.
    return open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}

int CreateNewPrivate(const char* path) {
    return open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
}

long long Write(int descriptor, const char* data, std::size_t size) {
    return ::write(descriptor, data, std::min<std::size_t>(size, SSIZE_MAX));
}

bool Truncate(int descriptor, std::uint64_t size) {
    return size <= static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()) &&
           ftruncate(descriptor, static_cast<off_t>(size)) == 0;
}

bool Sync(int descriptor) {
    return fsync(descriptor) == 0;
}

bool Close(int descriptor) {
    // Not retried on EINTR: Linux has released the descriptor by then.
    return ::close(descriptor) == 0;
}

#endif

constexpr CFileSystemCalls kSystemFileCalls = {CreateNew, Write, Truncate, Sync, Close};
constexpr CFileSystemCalls kPrivateFileCalls = {CreateNewPrivate, Write, Truncate, Sync, Close};

}  // namespace

const CFileSystemCalls& PrivateFileCalls() {
    return kPrivateFileCalls;
}

const CFileSystemCalls& SystemFileCalls() {
    return kSystemFileCalls;
}

CNewFile::~CNewFile() {
    if (IsOpen()) {
        m_calls->close(m_descriptor);
    }
}

ENewFile CNewFile::Create(const std::string& path, const CFileSystemCalls& calls) {
    if (IsOpen()) {
        m_calls->close(m_descriptor);
    }
    m_calls = &calls;
    m_error.clear();
    m_descriptor = calls.createNew(path.c_str());
    if (m_descriptor >= 0) {
        return ENewFile::Created;
    }
    NoteError();
    return m_error == std::errc::file_exists ? ENewFile::NameTaken : ENewFile::Failed;
}

std::size_t CNewFile::Write(const std::string& bytes) {
    std::size_t written = 0;
    while (IsOpen() && written < bytes.size()) {
        const long long count =
            m_calls->write(m_descriptor, bytes.data() + written, bytes.size() - written);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            NoteError();
        }
        // After a short write the next one tries the rest, and fails with
        // the reason when the file system takes no more.
        if (count <= 0) {
            break;
        }
        written += static_cast<std::size_t>(count);
    }
    return written;
}

bool CNewFile::Truncate(std::uint64_t size) {
    if (!IsOpen()) {
        return false;
    }
    if (!m_calls->truncate(m_descriptor, size)) {
        NoteError();
        return false;
    }
    return true;
}

bool CNewFile::SyncAndClose() {
    if (!IsOpen()) {
        return false;
    }
    const bool synced = m_calls->sync(m_descriptor);
    if (!synced) {
        NoteError();
    }
    const bool closed = m_calls->close(m_descriptor);
    if (!closed) {
        NoteError();
    }
    m_descriptor = -1;
    return synced && closed;
}

void CNewFile::NoteError() {
    // The first failure is the reason; what fails after it follows from it.
    if (!m_error && errno != 0) {
        m_error = std::error_code(errno, std::generic_category());
    }
}

ENewFile CreateUnderFreeName(std::string& name,
                             const std::function<ENewFile(const std::string& name)>& create) {
    const std::filesystem::path wanted(name);
    for (unsigned copy = 1;; ++copy) {
        name = copy == 1 ? wanted.string()
                         : wanted.stem().string() + "_" + std::to_string(copy) +
                               wanted.extension().string();
        if (const ENewFile made = create(name); made != ENewFile::NameTaken) {
            return made;
        }
    }
}

}  // namespace tarvik
