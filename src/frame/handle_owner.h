// handle_owner.h: the one owner of an OS handle: it holds the handle until Release() hands it to
// the caller, and frees it with `Free` on every early return.
#pragma once

#include <cstddef>

namespace wx {

template <class Handle, void (*Free)(Handle)>
class HandleOwner {
public:
    HandleOwner() = default;
    explicit HandleOwner(Handle handle) : handle_(handle) {}
    HandleOwner(const HandleOwner&) = delete;
    HandleOwner& operator=(const HandleOwner&) = delete;
    ~HandleOwner() { Reset(); }

    explicit operator bool() const { return handle_ != nullptr; }
    friend bool operator==(const HandleOwner& owner, std::nullptr_t) { return owner.handle_ == nullptr; }
    Handle get() const { return handle_; }
    Handle Release()
    {
        Handle handle = handle_;
        handle_ = nullptr;
        return handle;
    }
    void Reset(Handle handle = nullptr)
    {
        if (handle_) Free(handle_);
        handle_ = handle;
    }

private:
    Handle handle_ = nullptr;
};

}  // namespace wx
