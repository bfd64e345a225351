// posix_internal.h: what the files of the posix platform layer share among themselves.
#pragma once

namespace wxplatform {
// True when fault injection says this file read or write must fail.
bool TakeFileIoFault();
// True while an armed allocation, file or file-creation failure has not fired yet.
bool AllocOrFileFaultPending();
// True when fault injection says this file creation (GetTempFileNameA, CreateFileA) must fail.
bool TakeFileCreateFault();
}  // namespace wxplatform
