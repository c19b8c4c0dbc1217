// The tick counter: milliseconds of a monotonic clock. The 32-bit count wraps after 49.7 days,
// as on the home platform; differences of two counts stay right across one wrap.
#pragma once

#include "platform/win32/wintypes.h"

DWORD GetTickCount();
ULONGLONG GetTickCount64();
