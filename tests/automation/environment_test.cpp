// The process environment with case-insensitive names, the message box and the tick counter.
#include "platform/win32/environment.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win32/messagebox.h"
#include "platform/win32/tickcount.h"

namespace {

// Every entry of the real environment whose name matches ignoring case.
std::vector<std::string> EntriesNamed(const char* lowerName) {
    std::vector<std::string> found;
    // The '=' right after the matched part rules out longer names: "path" matches "PATH=/bin" but
    // not "PATHEXT=x". A shorter entry already fails the comparison, so nothing is read past its
    // end.
    size_t n = std::strlen(lowerName);
    for (char** e = environ; *e; ++e)
        if (strncasecmp(*e, lowerName, n) == 0 && (*e)[n] == '=') found.emplace_back(*e);
    return found;
}

TEST(Environment, SettingLowerCasePathReplacesPath) {
    // The test changes the PATH of its own process, so the old value is kept and put back below.
    std::string saved = GetEnvironmentString("PATH");
    setenv("CORVEL_PROBE", "x", 1);
    setenv("corvel_probe", "y", 1);  // Linux allows both spellings; the home platform does not

    // One call replaces both spellings with a single entry. The name that remains is CORVEL_PROBE,
    // not the spelling of the call, and the value is stored as given, double semicolon included.
    ASSERT_TRUE(SetEnvironmentVariableA("Corvel_Probe", "C:\\Vantor\\xeq;;/usr/bin"));
    EXPECT_EQ(EntriesNamed("corvel_probe"),
              (std::vector<std::string>{"CORVEL_PROBE=C:\\Vantor\\xeq;;/usr/bin"}));

    ASSERT_TRUE(SetEnvironmentVariableA("path", "/opt/vantor/xeq:/usr/bin"));
    EXPECT_EQ(EntriesNamed("path"), (std::vector<std::string>{"PATH=/opt/vantor/xeq:/usr/bin"}));
    EXPECT_EQ(GetEnvironmentString("Path"), "/opt/vantor/xeq:/usr/bin");
    setenv("PATH", saved.c_str(), 1);

    // A null value deletes the variable, and a deleted variable reads as empty text.
    ASSERT_TRUE(SetEnvironmentVariableA("corvel_PROBE", nullptr));
    EXPECT_TRUE(EntriesNamed("corvel_probe").empty());
    EXPECT_EQ(GetEnvironmentString("CORVEL_PROBE"), "");
    // Refused names: empty, one with an '=' in it, and null.
    EXPECT_FALSE(SetEnvironmentVariableA("", "x"));
    EXPECT_FALSE(SetEnvironmentVariableA("A=B", "x"));
    EXPECT_FALSE(SetEnvironmentVariableA(nullptr, "x"));
}

TEST(Environment, GetFollowsTheBufferContract) {
    setenv("CORVEL_PROBE2", "abcdef", 1);
    char buf[16];
    // The fill shows whether a call that fails has written to the buffer.
    std::memset(buf, 'X', sizeof buf);
    // "abcdef" needs 6 characters and a NUL, so 6 bytes are one too few and 7 are just enough.
    EXPECT_EQ(GetEnvironmentVariableA("corvel_probe2", buf, 6), 7u);  // too small: size needed with NUL
    EXPECT_EQ(buf[0], 'X');
    EXPECT_EQ(GetEnvironmentVariableA("corvel_probe2", nullptr, 0), 7u);
    EXPECT_EQ(GetEnvironmentVariableA("corvel_probe2", buf, 7), 6u);  // fits: length without NUL
    EXPECT_STREQ(buf, "abcdef");
    EXPECT_EQ(GetEnvironmentVariableA("CORVEL_NOT_SET_ANYWHERE", buf, sizeof buf), 0u);
    unsetenv("CORVEL_PROBE2");
}

TEST(MessageBox, GoesToTheInstalledSink) {
    std::vector<std::string> seen;
    // The sink refers to the local vector seen, so it has to be removed before the test ends.
    SetMessageBoxSink(
        [&](const std::string& text, const std::string& caption) { seen.push_back(caption + "|" + text); });
    EXPECT_EQ(MessageBoxA(nullptr, "DATAEXTRACT.OLEINTERFACE is not registered!", "corvelint",
                          MB_OK | MB_ICONERROR),
              IDOK);
    EXPECT_EQ(MessageBoxA(nullptr, nullptr, nullptr, MB_OK), IDOK);
    // With no sink the text goes to stderr. seen is compared last, which also proves that the
    // third box did not reach the old sink.
    SetMessageBoxSink(nullptr);
    testing::internal::CaptureStderr();
    MessageBoxA(nullptr, "to stderr", "caption", MB_OK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "caption: to stderr\n");
    EXPECT_EQ(seen, (std::vector<std::string>{"corvelint|DATAEXTRACT.OLEINTERFACE is not registered!", "|"}));
}

TEST(TickCount, IsMonotonicMilliseconds) {
    DWORD start = GetTickCount();
    usleep(20000);
    // Unsigned subtraction gives the right span even when the counter wraps to 0 in between.
    DWORD elapsed = GetTickCount() - start;
    // One millisecond less than the sleep leaves room for rounding.
    EXPECT_GE(elapsed, 19u);
    EXPECT_LT(elapsed, 5000u);
}

}  // namespace
