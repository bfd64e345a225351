// last_error.cpp: the error code and its reader.
#include "frame/last_error.h"

#include "wendax.h"

namespace wx {
int32_t LastError = 0;
}  // namespace wx

extern "C" WX_PUBLIC int WXAPI GetWXErrorCode(void)
{
    return wx::LastError;
}
