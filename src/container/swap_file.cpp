// swap_file.cpp: the container's temporary file and its positioned transfers.
#include <cstring>

#include "container/image_container.h"
#include "frame/last_error.h"

namespace wx {

int ContainerSwapFile::Create()
{
    Close();
    char directory[MAX_PATH] = {};
    const DWORD length = GetTempPathA(MAX_PATH, directory);
    if (length == 0 || length >= MAX_PATH) return frame::Fail<int>(Err::TempFileFailed);
    // GetTempFileNameA with number 0 picks a free name and creates the empty file in one step, so
    // no other process can take the name between the choice and the creation.
    char name[MAX_PATH] = {};
    if (GetTempFileNameA(directory, "IC", 0, name) == 0) return frame::Fail<int>(Err::TempFileFailed);
    file_.Reset(CreateFileA(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_ARCHIVE, nullptr));
    // The file goes with the owner from here, also when it could not be opened.
    file_.DeleteOnClose(name);
    if (!file_) {
        file_.Reset();   // deletes the named file
        return frame::Fail<int>(Err::TempFileFailed);
    }
    std::memcpy(name_, name, sizeof name_);
    filePos_ = 0;
    positionKnown_ = true;
    return 1;
}

void ContainerSwapFile::Close()
{
    file_.Reset();
    name_[0] = '\0';
    filePos_ = 0;
    positionKnown_ = false;
}

void ContainerSwapFile::Rewind()
{
    positionKnown_ = SetFilePointer(file_.get(), 0, nullptr, FILE_BEGIN) == 0;
    filePos_ = 0;
}

int ContainerSwapFile::SeekTo(uint32_t offset)
{
    if (positionKnown_ && offset == filePos_) return 1;
    // Offsets stay below 2^31, so the relative distance fits a LONG; a position lost to a failed
    // transfer is found again from the start of the file.
    const DWORD reached = positionKnown_
                              ? SetFilePointer(file_.get(), LONG(int64_t(offset) - int64_t(filePos_)), nullptr,
                                               FILE_CURRENT)
                              : SetFilePointer(file_.get(), LONG(offset), nullptr, FILE_BEGIN);
    if (reached != offset) {
        positionKnown_ = false;
        return frame::Fail<int>(Err::FileIo);
    }
    filePos_ = offset;
    positionKnown_ = true;
    return 1;
}

int ContainerSwapFile::Read(uint32_t offset, uint8_t* buffer, uint32_t bytes)
{
    if (!SeekTo(offset)) return 0;
    DWORD done = 0;
    if (!ReadFile(file_.get(), buffer, bytes, &done, nullptr)) {
        positionKnown_ = false;   // a part may have been read
        return frame::Fail<int>(Err::FileIo);
    }
    filePos_ += done;   // fewer than asked at the end of the file
    return 1;
}

int ContainerSwapFile::Write(uint32_t offset, const uint8_t* buffer, uint32_t bytes)
{
    if (!SeekTo(offset)) return 0;
    DWORD done = 0;
    if (!WriteFile(file_.get(), buffer, bytes, &done, nullptr) || done != bytes) {
        positionKnown_ = false;   // a part may have been written
        return frame::Fail<int>(Err::FileIo);
    }
    filePos_ += done;
    return 1;
}

}  // namespace wx
