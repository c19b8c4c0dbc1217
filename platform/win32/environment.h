// The process environment, with the home platform's contracts over the real environment.
//
// Names compare case-insensitively (ASCII), as on the home platform: setting "path" replaces
// PATH, keeping the existing entry's name, and leaves no second entry differing only in case.
#pragma once

#include <string>

#include "platform/win32/wintypes.h"

// Copies the value with its NUL into `buf` and returns its length without the NUL. When `size`
// is too small, returns the size needed including the NUL and leaves `buf` alone. 0 when the
// variable is not set (or is empty).
DWORD GetEnvironmentVariableA(const char* name, char* buf, DWORD size);

// Sets a variable; a null value removes it. FALSE for a null or empty name or one holding "=".
BOOL SetEnvironmentVariableA(const char* name, const char* value);

// The value of a variable, "" when it is not set.
std::string GetEnvironmentString(const char* name);
