// The message box. There is no window here: the text goes to a message sink that a host or a
// test installs; without one it goes to standard error as one line ("caption: text").
#pragma once

#include <functional>
#include <string>

#include "platform/win32/wintypes.h"

inline constexpr UINT MB_OK = 0x0000;
inline constexpr UINT MB_OKCANCEL = 0x0001;
inline constexpr UINT MB_YESNO = 0x0004;
inline constexpr UINT MB_ICONERROR = 0x0010;
inline constexpr UINT MB_ICONSTOP = MB_ICONERROR;
inline constexpr UINT MB_ICONQUESTION = 0x0020;
inline constexpr UINT MB_ICONWARNING = 0x0030;
inline constexpr UINT MB_ICONEXCLAMATION = MB_ICONWARNING;
inline constexpr UINT MB_ICONINFORMATION = 0x0040;

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

using MessageBoxSink = std::function<void(const std::string& text, const std::string& caption)>;

// Installs the sink (an empty function restores standard error).
void SetMessageBoxSink(MessageBoxSink sink);

// Hands text and caption (null gives "") to the sink and returns IDOK.
int MessageBoxA(void* hwnd, const char* text, const char* caption, UINT type);
