// last_error.h: the library-wide error code and the helpers every export frame uses.
#pragma once

#include <cstdint>

namespace wx {

enum class Err : int32_t {
    None = 0,
    OutOfMemory = -1,
    NoCompatibleDc = -2,
    EscapeFailed = -3,
    BadArgument = -4,
    Cancelled = -5,
    GdiFailed = -6,
    UnsupportedFormat = -7,
    EmptyTileOrNoPalette = -8,
    NotPaletteDevice = -9,
    ContainerUnusable = -10,
    FileIo = -11,
    TempFileFailed = -13,
    TooLarge = -15,
};

// One plain integer for the whole process, read by GetWXErrorCode. No lock: the library
// serves one calling thread at a time.
extern int32_t LastError;

namespace frame {

inline void ResetCode() noexcept { LastError = 0; }
inline void SetCode(Err code) noexcept { LastError = static_cast<int32_t>(code); }
inline int32_t Code() noexcept { return LastError; }

// Sets the code and gives the failure result of the caller's type (0, FALSE, null).
template <class T>
[[nodiscard]] T Fail(Err code) noexcept
{
    SetCode(code);
    return T{};
}

}  // namespace frame
}  // namespace wx
