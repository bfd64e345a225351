// fault_injection.cpp: "fail the nth allocation / file operation / file creation" for tests.
#include <atomic>

#include "platform/posix/posix_internal.h"
#include "platform/win32api.h"
#include "wendax/softgdi.h"

namespace {
std::atomic<int> allocCountdown{0};
std::atomic<int> fileIoCountdown{0};
std::atomic<int> fileCreateCountdown{0};

// Counts one event down; true exactly when the countdown reaches zero.
bool Take(std::atomic<int>& countdown)
{
    int left = countdown.load();
    while (left > 0) {
        if (countdown.compare_exchange_weak(left, left - 1)) return left == 1;
    }
    return false;
}
}  // namespace

namespace softgdi {
void FailNthAlloc(int n) { allocCountdown.store(n > 0 ? n : 0); }
void FailNthFileIo(int n) { fileIoCountdown.store(n > 0 ? n : 0); }
void FailNthFileCreate(int n) { fileCreateCountdown.store(n > 0 ? n : 0); }
}  // namespace softgdi

namespace wxplatform {
bool AllocOrFileFaultPending()
{
    return allocCountdown.load() > 0 || fileIoCountdown.load() > 0 || fileCreateCountdown.load() > 0;
}
bool TakeAllocFault() { return Take(allocCountdown); }
bool TakeFileIoFault() { return Take(fileIoCountdown); }
bool TakeFileCreateFault() { return Take(fileCreateCountdown); }
}  // namespace wxplatform
