// temp_files.cpp: the temporary-file calls (GetTempPathA ... DeleteFileA) over POSIX files.
//
// A file handle is a small heap object holding the descriptor. Live handles are kept in a list
// that is searched by address before a handle is used, so a stale, foreign or closed handle
// fails instead of being followed. Offsets are 64-bit throughout: files may exceed 2 and 4 GiB.
// Sharing modes are not enforced (POSIX has no mandatory share locks). Tests read the count of
// live handles and of seeks through softgdi.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <new>

#include "platform/posix/posix_internal.h"
#include "platform/win32api.h"
#include "wendax/softgdi.h"

static_assert(sizeof(off_t) == 8, "64-bit file offsets");

namespace {

struct FileObject {
    int fd;
    bool canRead;
    bool canWrite;
    char* deletePath;     // absolute path to remove at close (FILE_FLAG_DELETE_ON_CLOSE), or null
    FileObject* next;     // the live list
    FileObject* prev;
};

std::mutex filesLock;
FileObject* liveFiles = nullptr;
long liveFileCount = 0;               // guarded by filesLock
std::atomic<long> seekCount{0};

// True when `handle` is a live file object. Compares addresses only: nothing is dereferenced
// before it is found. Caller holds filesLock.
bool IsLive(HANDLE handle)
{
    for (FileObject* file = liveFiles; file != nullptr; file = file->next)
        if (file == handle) return true;
    return false;
}

// The live file behind `handle`, or null. The object is not freed while its handle is in use by
// one thread and closed by another: the host serialises its calls on one handle, as on Windows.
FileObject* Lookup(HANDLE handle)
{
    std::lock_guard<std::mutex> guard(filesLock);
    return IsLive(handle) ? static_cast<FileObject*>(handle) : nullptr;
}

bool IsDirectory(const char* path)
{
    struct stat info;
    return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

// `name` made absolute against the working directory, in a new[] buffer, or null.
char* AbsolutePath(const char* name)
{
    char cwd[4096];
    const char* base = "";
    if (name[0] != '/') {
        if (getcwd(cwd, sizeof cwd) == nullptr) return nullptr;
        base = cwd;
    }
    const size_t baseLength = std::strlen(base);
    const size_t length = baseLength + 1 + std::strlen(name) + 1;
    char* path = new (std::nothrow) char[length];
    if (path == nullptr) return nullptr;
    std::snprintf(path, length, baseLength ? "%s/%s" : "%s%s", base, name);
    return path;
}

int OpenFlags(DWORD access, DWORD disposition)
{
    const bool read = (access & GENERIC_READ) != 0;
    const bool write = (access & GENERIC_WRITE) != 0;
    int flags = O_CLOEXEC | (read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY);
    switch (disposition) {
    case CREATE_NEW: return flags | O_CREAT | O_EXCL;
    case CREATE_ALWAYS: return flags | O_CREAT | O_TRUNC;
    case OPEN_EXISTING: return flags;
    case OPEN_ALWAYS: return flags | O_CREAT;
    case TRUNCATE_EXISTING: return write ? flags | O_TRUNC : -1;   // Windows wants write access
    default: return -1;
    }
}

// A 16-bit number to start the search for a free temporary name: differs between processes
// and between calls, never 0.
unsigned StartingNumber()
{
    static std::atomic<unsigned> calls{0};
    const unsigned mixed = unsigned(getpid()) * 2654435761u ^ unsigned(std::time(nullptr)) * 40503u ^
                           calls.fetch_add(1) * 9973u;
    const unsigned number = (mixed ^ (mixed >> 16)) & 0xFFFF;
    return number ? number : 1;
}

}  // namespace

extern "C" {

DWORD GetTempPathA(DWORD bufferLength, LPSTR buffer)
{
    // TMPDIR when it names a directory by an absolute path, else /tmp; always ending in '/'.
    const char* dir = std::getenv("TMPDIR");
    if (dir == nullptr || dir[0] != '/' || !IsDirectory(dir)) dir = "/tmp/";
    const size_t length = std::strlen(dir);
    const bool addSlash = dir[length - 1] != '/';
    const size_t total = length + (addSlash ? 1 : 0);   // without the NUL
    if (total >= UINT32_MAX) return 0;
    if (buffer == nullptr || bufferLength < total + 1) return DWORD(total + 1);   // the size needed
    std::memcpy(buffer, dir, length);
    if (addSlash) buffer[length] = '/';
    buffer[total] = '\0';
    return DWORD(total);
}

UINT GetTempFileNameA(LPCSTR path, LPCSTR prefix, UINT unique, LPSTR tempFileName)
{
    if (path == nullptr || tempFileName == nullptr) return 0;
    if (wxplatform::TakeFileCreateFault()) return 0;
    // The name is formed aside first: the caller may pass one buffer as `path` and as output.
    char name[MAX_PATH];
    const size_t pathLength = std::strlen(path);
    const bool addSlash = pathLength != 0 && path[pathLength - 1] != '/';
    size_t prefixLength = 0;
    while (prefix != nullptr && prefixLength < 3 && prefix[prefixLength] != '\0') ++prefixLength;
    // path, '/', prefix, 4 hex digits, ".tmp", NUL
    if (pathLength + (addSlash ? 1 : 0) + prefixLength + 4 + 4 + 1 > sizeof name) return 0;
    std::memcpy(name, path, pathLength);
    size_t at = pathLength;
    if (addSlash) name[at++] = '/';
    if (prefixLength) std::memcpy(name + at, prefix, prefixLength);
    at += prefixLength;
    char* digits = name + at;

    unique &= 0xFFFF;   // only the low 16 bits name the file
    if (unique == 0) {
        // Pick a number and create the file exclusively, so that no other caller can take it.
        const unsigned start = StartingNumber();
        unsigned number = start;
        for (;;) {
            std::snprintf(digits, 9, "%04X.tmp", number);
            const int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd >= 0) {
                close(fd);
                unique = number;
                break;
            }
            if (errno != EEXIST) return 0;
            number = number == 0xFFFF ? 1 : number + 1;
            if (number == start) return 0;   // every name taken
        }
    } else {
        std::snprintf(digits, 9, "%04X.tmp", unique);
    }
    std::memcpy(tempFileName, name, std::strlen(name) + 1);
    return unique;
}

HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD /*share*/, void* /*security*/, DWORD disposition,
                   DWORD flags, HANDLE /*templateFile*/)
{
    if (name == nullptr || name[0] == '\0') return INVALID_HANDLE_VALUE;
    if (wxplatform::TakeFileCreateFault()) return INVALID_HANDLE_VALUE;
    const int openFlags = OpenFlags(access, disposition);
    if (openFlags < 0) return INVALID_HANDLE_VALUE;
    // Everything that can fail is prepared before the file is opened, so a failure never leaves a
    // file created behind it.
    auto* file = new (std::nothrow) FileObject{-1, (access & GENERIC_READ) != 0,
                                                (access & GENERIC_WRITE) != 0, nullptr, nullptr, nullptr};
    if (file == nullptr) return INVALID_HANDLE_VALUE;
    if (flags & FILE_FLAG_DELETE_ON_CLOSE) {
        file->deletePath = AbsolutePath(name);   // the working directory may change before close
        if (file->deletePath == nullptr) {
            delete file;
            return INVALID_HANDLE_VALUE;
        }
    }
    int fd;
    do fd = open(name, openFlags, 0666);
    while (fd < 0 && errno == EINTR);
    struct stat info;
    if (fd < 0 || fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {   // Windows opens no directory here
        if (fd >= 0) close(fd);
        delete[] file->deletePath;
        delete file;
        return INVALID_HANDLE_VALUE;
    }
    file->fd = fd;
    std::lock_guard<std::mutex> guard(filesLock);
    file->next = liveFiles;
    if (liveFiles) liveFiles->prev = file;
    liveFiles = file;
    ++liveFileCount;
    return file;
}

BOOL ReadFile(HANDLE handle, void* buffer, DWORD bytes, DWORD* bytesRead, void* overlapped)
{
    if (bytesRead) *bytesRead = 0;
    FileObject* file = Lookup(handle);
    if (file == nullptr || !file->canRead || overlapped != nullptr) return FALSE;
    if (wxplatform::TakeFileIoFault()) return FALSE;
    size_t done = 0;
    while (done < bytes) {
        const ssize_t got = read(file->fd, static_cast<char*>(buffer) + done, bytes - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            if (bytesRead) *bytesRead = DWORD(done);
            return FALSE;
        }
        if (got == 0) break;   // end of file: a short read, still a success
        done += size_t(got);
    }
    if (bytesRead) *bytesRead = DWORD(done);
    return TRUE;
}

BOOL WriteFile(HANDLE handle, const void* buffer, DWORD bytes, DWORD* bytesWritten, void* overlapped)
{
    if (bytesWritten) *bytesWritten = 0;
    FileObject* file = Lookup(handle);
    if (file == nullptr || !file->canWrite || overlapped != nullptr) return FALSE;
    if (wxplatform::TakeFileIoFault()) return FALSE;
    size_t done = 0;
    while (done < bytes) {
        const ssize_t put = write(file->fd, static_cast<const char*>(buffer) + done, bytes - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {   // 0 for a non-empty write means no room: a failure, not a loop
            if (bytesWritten) *bytesWritten = DWORD(done);
            return FALSE;
        }
        done += size_t(put);
    }
    if (bytesWritten) *bytesWritten = DWORD(done);
    return TRUE;
}

DWORD SetFilePointer(HANDLE handle, LONG distance, LONG* distanceHigh, DWORD method)
{
    seekCount.fetch_add(1);
    FileObject* file = Lookup(handle);
    if (file == nullptr) return INVALID_SET_FILE_POINTER;
    // With the high part the distance is one signed 64-bit value; without, the low part alone is signed.
    const int64_t move = distanceHigh
                             ? int64_t(uint64_t(uint32_t(*distanceHigh)) << 32 | uint32_t(distance))
                             : int64_t(distance);
    int64_t base = 0;
    if (method == FILE_CURRENT) {
        base = lseek(file->fd, 0, SEEK_CUR);
    } else if (method == FILE_END) {
        struct stat info;
        base = fstat(file->fd, &info) == 0 ? int64_t(info.st_size) : -1;
    } else if (method != FILE_BEGIN) {
        return INVALID_SET_FILE_POINTER;
    }
    if (base < 0) return INVALID_SET_FILE_POINTER;
    if (move > 0 && base > INT64_MAX - move) return INVALID_SET_FILE_POINTER;
    const int64_t target = base + move;   // base >= 0, so only the check above can overflow
    if (target < 0) return INVALID_SET_FILE_POINTER;
    // Without the high part the new position must fit 32 bits, else the call fails and the
    // position stays: a caller that cannot see the high part would misread it.
    if (distanceHigh == nullptr && target > int64_t(UINT32_MAX)) return INVALID_SET_FILE_POINTER;
    if (lseek(file->fd, off_t(target), SEEK_SET) != off_t(target)) return INVALID_SET_FILE_POINTER;
    if (distanceHigh) *distanceHigh = LONG(uint32_t(uint64_t(target) >> 32));
    return DWORD(uint64_t(target) & 0xFFFFFFFFu);
}

BOOL SetEndOfFile(HANDLE handle)
{
    FileObject* file = Lookup(handle);
    if (file == nullptr || !file->canWrite) return FALSE;
    const off_t position = lseek(file->fd, 0, SEEK_CUR);
    return position >= 0 && ftruncate(file->fd, position) == 0;
}

BOOL CloseHandle(HANDLE handle)
{
    FileObject* file = nullptr;
    {
        std::lock_guard<std::mutex> guard(filesLock);
        if (!IsLive(handle)) return FALSE;
        file = static_cast<FileObject*>(handle);
        (file->prev ? file->prev->next : liveFiles) = file->next;
        if (file->next) file->next->prev = file->prev;
        --liveFileCount;
    }
    if (file->deletePath) {
        // Only the file this handle opened goes: the name may have been reused meanwhile.
        struct stat opened, named;
        if (fstat(file->fd, &opened) == 0 && stat(file->deletePath, &named) == 0 &&
            opened.st_dev == named.st_dev && opened.st_ino == named.st_ino)
            unlink(file->deletePath);
        delete[] file->deletePath;
    }
    close(file->fd);   // no retry on EINTR: on Linux the descriptor is gone either way
    delete file;
    return TRUE;
}

BOOL DeleteFileA(LPCSTR name)
{
    if (name == nullptr) return FALSE;
    return unlink(name) == 0;   // unlink refuses directories, as DeleteFileA does
}

}  // extern "C"

namespace softgdi {

long FileSeekCount() { return seekCount.load(); }

long LiveFileHandles()
{
    std::lock_guard<std::mutex> guard(filesLock);
    return liveFileCount;
}

}  // namespace softgdi
