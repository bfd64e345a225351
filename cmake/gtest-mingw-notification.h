// gtest-mingw-notification.h: GoogleTest's Notification for the i686 mingw-w64 cross build.
//
// The compiler's win32 thread model has no std::mutex or std::condition_variable, which the
// stock Notification uses. It is force-included into GoogleTest and every test of the win32
// build, with GTEST_HAS_NOTIFICATION_ set. Only GoogleTest's own thread helpers wait on it; the
// Wendax suites run on one thread.
#pragma once

#include <atomic>

namespace testing {
namespace internal {

class Notification {
public:
    Notification() = default;
    Notification(const Notification&) = delete;
    Notification& operator=(const Notification&) = delete;

    void Notify() { notified_.store(true, std::memory_order_release); }

    void WaitForNotification()
    {
        while (!notified_.load(std::memory_order_acquire)) {
        }
    }

private:
    std::atomic<bool> notified_{false};
};

}  // namespace internal
}  // namespace testing
