// container_fixture.h: what the container tests share: a temporary directory of the test's own,
// where every swap file of the test lands and where none may be left at its end, and small
// helpers over containers and their files.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "container/image_container.h"
#include "wendax_test.h"

// Points the system's temporary directory (TMPDIR on posix, TMP on Windows) at a new directory of
// the test's own for the test's length; at the end no file with the swap files' prefix may be
// left in it, and it is removed.
class ContainerTest : public WendaxTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Files named IC*.tmp in the test's temporary directory now.
    int SwapFilesLeft() const;
    const std::string& TempDir() const { return dir_; }

private:
    std::string dir_;
    std::string savedVariable_;
    bool hadVariable_ = false;
};

struct ContainerDeleter {
    void operator()(HIMAGECONTAINER container) const { DeleteImageContainer(container); }
};
using Container = std::unique_ptr<std::remove_pointer_t<HIMAGECONTAINER>, ContainerDeleter>;

// CreateImageContainer of the given sizes.
Container MakeContainer(int width, int height, int tileWidth, int tileHeight, int bufferCount, int colorMode);

// The object behind a handle, for the tests that look at tiles and the resident list.
inline wx::CImageContainer* Inside(const Container& container)
{
    return reinterpret_cast<wx::CImageContainer*>(container.get());
}

// The whole content of the container's swap file, read through a second handle. It reads and
// seeks through the platform, so call it while no file fault is armed and outside seek counts.
std::vector<uint8_t> SwapFileBytes(const Container& container);

// n bytes of a pattern that differs from byte to byte and is never 0: 1, 2, ..., 255, 1, ...
std::vector<uint8_t> Pattern(size_t n, int start = 1);

// The pixels of ReadLines or ReadTile, copied and freed.
std::vector<uint8_t> TakeLines(void* rows, size_t bytes);

// SetFilePointer calls so far, counted by the posix layer; Windows counts none, so the seek
// checks hold there only when kCountsSeeks is false.
constexpr bool kCountsSeeks = WX_HAVE_SOFTGDI != 0;
inline long SeekCount()
{
#if WX_HAVE_SOFTGDI
    return softgdi::FileSeekCount();
#else
    return 0;
#endif
}

// Index of a resident tile in the grid (row-major), by its place in the resident list.
int ResidentTileIndex(const Container& container, int place);

// A container of the given sizes holding `pixels` (the whole image, rows from the top).
Container FilledContainer(int width, int height, int tileWidth, int tileHeight, int bufferCount, int colorMode,
                          const std::vector<uint8_t>& pixels);
// Every pixel of a container, rows from the top; empty when it cannot be read.
std::vector<uint8_t> AllPixels(const Container& container);
SIZE ImageSizeOf(const Container& container);

// ---- definitions -------------------------------------------------------------------------------


#if defined(_WIN32)
inline constexpr const char* kTempVariable = "TMP";
#else
inline constexpr const char* kTempVariable = "TMPDIR";
#endif
inline int tempDirectoryCount = 0;

inline void ContainerTest::SetUp()
{
    WendaxTest::SetUp();
    char base[MAX_PATH];
    const DWORD length = GetTempPathA(MAX_PATH, base);
    ASSERT_TRUE(length > 0 && length < MAX_PATH);
#if defined(_WIN32)
    dir_ = std::string(base) + "wxct" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(++tempDirectoryCount);
    ASSERT_NE(CreateDirectoryA(dir_.c_str(), nullptr), 0) << dir_;
    char saved[MAX_PATH];
    const DWORD savedLength = GetEnvironmentVariableA(kTempVariable, saved, MAX_PATH);
    hadVariable_ = savedLength > 0 && savedLength < MAX_PATH;
    if (hadVariable_) savedVariable_ = saved;
    ASSERT_NE(SetEnvironmentVariableA(kTempVariable, dir_.c_str()), 0);
    dir_ += '\\';
#else
    dir_ = std::string(base) + "wxct" + std::to_string(getpid()) + "_" + std::to_string(++tempDirectoryCount);
    ASSERT_EQ(mkdir(dir_.c_str(), 0700), 0) << dir_;
    const char* saved = std::getenv(kTempVariable);
    hadVariable_ = saved != nullptr;
    if (hadVariable_) savedVariable_ = saved;
    ASSERT_EQ(setenv(kTempVariable, dir_.c_str(), 1), 0);
    dir_ += '/';
#endif
    char now[MAX_PATH];
    ASSERT_EQ(std::string(now, GetTempPathA(MAX_PATH, now)), dir_) << "the swap files land in the test's directory";
}

inline void ContainerTest::TearDown()
{
    EXPECT_EQ(SwapFilesLeft(), 0) << "swap files left in " << dir_;
    const std::string dir = dir_.substr(0, dir_.size() - 1);
#if defined(_WIN32)
    SetEnvironmentVariableA(kTempVariable, hadVariable_ ? savedVariable_.c_str() : nullptr);
    EXPECT_NE(RemoveDirectoryA(dir.c_str()), 0) << "the directory holds a file: " << dir;
#else
    if (hadVariable_) setenv(kTempVariable, savedVariable_.c_str(), 1);
    else unsetenv(kTempVariable);
    EXPECT_EQ(rmdir(dir.c_str()), 0) << "the directory holds a file: " << dir;
#endif
    WendaxTest::TearDown();
}

inline int ContainerTest::SwapFilesLeft() const
{
    int count = 0;
#if defined(_WIN32)
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((dir_ + "IC*.tmp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    do ++count;
    while (FindNextFileA(search, &found));
    FindClose(search);
#else
    DIR* dir = opendir(dir_.c_str());
    if (dir == nullptr) return -1;
    while (const dirent* entry = readdir(dir)) {
        const size_t length = std::strlen(entry->d_name);
        if (std::strncmp(entry->d_name, "IC", 2) == 0 && length > 4 &&
            std::strcmp(entry->d_name + length - 4, ".tmp") == 0)
            ++count;
    }
    closedir(dir);
#endif
    return count;
}

inline Container MakeContainer(int width, int height, int tileWidth, int tileHeight, int bufferCount, int colorMode)
{
    const SIZE image{width, height};
    const SIZE tile{tileWidth, tileHeight};
    return Container(CreateImageContainer(&image, &tile, bufferCount, colorMode));
}

inline std::vector<uint8_t> SwapFileBytes(const Container& container)
{
    std::vector<uint8_t> bytes;
    const char* name = Inside(container)->GetSwapFile().GetName();
    HANDLE file = CreateFileA(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        ADD_FAILURE() << "cannot open " << name;
        return bytes;
    }
    uint8_t chunk[4096];
    DWORD got = 0;
    while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0) bytes.insert(bytes.end(), chunk, chunk + got);
    CloseHandle(file);
    return bytes;
}

inline std::vector<uint8_t> Pattern(size_t n, int start)
{
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = uint8_t((size_t(start) - 1 + i) % 255 + 1);
    return bytes;
}

inline std::vector<uint8_t> TakeLines(void* rows, size_t bytes)
{
    std::vector<uint8_t> copy;
    if (rows != nullptr) copy.assign(static_cast<uint8_t*>(rows), static_cast<uint8_t*>(rows) + bytes);
    DeleteLines(rows);
    return copy;
}

inline int ResidentTileIndex(const Container& container, int place)
{
    const wx::CImageContainer* self = Inside(container);
    const wx::ContainerTile* tile = self->GetResidentTile(place);
    return int(tile - self->GetTile(0, 0));
}

inline Container FilledContainer(int width, int height, int tileWidth, int tileHeight, int bufferCount,
                                 int colorMode, const std::vector<uint8_t>& pixels)
{
    Container container = MakeContainer(width, height, tileWidth, tileHeight, bufferCount, colorMode);
    if (container && !WriteLines(container.get(), pixels.data(), 0, height)) {
        ADD_FAILURE() << "WriteLines failed: " << GetWXErrorCode();
        container.reset();
    }
    return container;
}

inline SIZE ImageSizeOf(const Container& container)
{
    SIZE size{0, 0};
    GetImageSize(container.get(), &size);
    return size;
}

inline std::vector<uint8_t> AllPixels(const Container& container)
{
    const SIZE size = ImageSizeOf(container);
    if (size.cy < 1) return {};
    const size_t bytes = size_t(size.cx) * size_t(size.cy) * size_t(Inside(container)->GetBytesPerPixel());
    return TakeLines(ReadLines(container.get(), 0, size.cy), bytes);
}
