/* host.c: a host linked to the library the ordinary way (an import library on Windows, the shared
 * library on Linux), built against the installed SDK alone. Exit code 0 when every check passes. */
#include "host_checks.h"

int main(void)
{
    const HostCalls wx = {GetWXErrorCode, CreateDib, ConvertToRGB16, GetImageSizes, GetPointColor};
    const int failures = RunHostChecks(&wx);
    printf("host: %s\n", failures == 0 ? "all checks passed" : "checks failed");
    return failures == 0 ? 0 : 1;
}
