// The read-only registry.
//
// The store is loaded on first use from the file named by the environment variable
// CORVELINT_REGISTRY, in the text format of the Windows registry editor ("Windows Registry
// Editor Version 5.00" first line, [HKEY_...\...] sections, "name"="value", @="value",
// dword:, hex:, hex(N): values, ; comments). Without the variable or the file every key is
// missing. A malformed file also leaves every key missing and keeps the reason (file, line,
// what is wrong) for RegistryLoadError(); nothing crashes.
//
// Key and value names compare case-insensitively, as on Windows. HKEY_CLASSES_ROOT is a root
// of its own and is also reachable as HKEY_LOCAL_MACHINE\SOFTWARE\Classes. Opening a key with
// any write right is refused with ERROR_ACCESS_DENIED. The WOW64 view flags are accepted and
// change nothing: there is one view. Functions follow the Windows contracts.
#pragma once

#include <string>

#include "platform/win32/wintypes.h"

struct HKEY__;
using HKEY = HKEY__*;
using REGSAM = DWORD;

// The predefined roots. They are addresses of objects of the registry, so they are constants.
extern HKEY__ g_regRootLocalMachine;
extern HKEY__ g_regRootClassesRoot;
extern HKEY__ g_regRootCurrentUser;
extern HKEY__ g_regRootUsers;
#define HKEY_LOCAL_MACHINE (&g_regRootLocalMachine)
#define HKEY_CLASSES_ROOT (&g_regRootClassesRoot)
#define HKEY_CURRENT_USER (&g_regRootCurrentUser)
#define HKEY_USERS (&g_regRootUsers)

// Access rights.
inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_NOTIFY = 0x0010;
inline constexpr REGSAM KEY_CREATE_LINK = 0x0020;
inline constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
inline constexpr REGSAM KEY_WOW64_32KEY = 0x0200;
inline constexpr REGSAM REG_DELETE = 0x00010000;  // DELETE
inline constexpr REGSAM READ_CONTROL = 0x00020000;
inline constexpr REGSAM WRITE_DAC = 0x00040000;
inline constexpr REGSAM WRITE_OWNER = 0x00080000;
inline constexpr REGSAM GENERIC_ALL = 0x10000000;
inline constexpr REGSAM GENERIC_WRITE = 0x40000000;
inline constexpr REGSAM GENERIC_READ = 0x80000000;
inline constexpr REGSAM KEY_READ = READ_CONTROL | KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS | KEY_NOTIFY;
inline constexpr REGSAM KEY_WRITE = READ_CONTROL | KEY_SET_VALUE | KEY_CREATE_SUB_KEY;
inline constexpr REGSAM KEY_EXECUTE = KEY_READ;
inline constexpr REGSAM KEY_ALL_ACCESS = 0x000F003F;

// Value types.
inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_MULTI_SZ = 7;
inline constexpr DWORD REG_QWORD = 11;

// Results.
inline constexpr LONG ERROR_SUCCESS = 0;
inline constexpr LONG ERROR_FILE_NOT_FOUND = 2;
inline constexpr LONG ERROR_ACCESS_DENIED = 5;
inline constexpr LONG ERROR_INVALID_HANDLE = 6;
inline constexpr LONG ERROR_INVALID_PARAMETER = 87;
inline constexpr LONG ERROR_MORE_DATA = 234;

// Opens an existing key below `key`. `subKey` null or "" opens `key` itself again.
LONG RegOpenKeyExA(HKEY key, const char* subKey, DWORD options, REGSAM access, HKEY* result);

// Reads a value; a null or "" name is the key's default value (@). `type` (when not null)
// always receives the value's type. With `data` null, `size` receives the size needed. A buffer
// too small gives ERROR_MORE_DATA and the size needed. REG_SZ and REG_EXPAND_SZ data are the
// UTF-8 text with its NUL; REG_MULTI_SZ the UTF-8 texts each with a NUL and a final NUL;
// REG_DWORD 4 and REG_QWORD 8 bytes, little-endian.
LONG RegQueryValueExA(HKEY key, const char* valueName, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size);

// Closes a key opened by RegOpenKeyExA; closing a predefined root does nothing.
LONG RegCloseKey(HKEY key);

// Why the registry file did not load ("" when it loaded or there is none).
std::string RegistryLoadError();

// Makes the next use reload the file named by CORVELINT_REGISTRY. Keys already open stay
// valid handles but find nothing that the new file lacks.
void RegistryReload();
