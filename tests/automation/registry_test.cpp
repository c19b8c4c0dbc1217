// The read-only registry loaded from a registry-editor text file.
#include "platform/win32/registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// The build supplies the folder of the test data as a string macro.
const std::string kFixture = std::string(CORVEL_TEST_DATA) + "/installed.reg";
constexpr const char* kVantorKey = "SOFTWARE\\CorvelTech\\Vantor\\38.0\\vntr";

// Points the registry at a file for one test and restores the empty registry afterwards.
class RegistryTest : public ::testing::Test {
  protected:
    // The variable names the file and the reload makes the registry read it, so the order matters:
    // a reload before setenv would still see the old setting.
    void Use(const std::string& file) {
        setenv("CORVELINT_REGISTRY", file.c_str(), 1);
        RegistryReload();
    }
    // Each call overwrites the same file. The temporary stream is closed at the end of its
    // statement, before Use loads the file, and binary mode keeps line ends and UTF-16 bytes as
    // given.
    void UseText(const std::string& text) {
        std::string file = ::testing::TempDir() + "registry_test.reg";
        std::ofstream(file, std::ios::binary) << text;
        Use(file);
    }
    void TearDown() override {
        unsetenv("CORVELINT_REGISTRY");
        RegistryReload();
    }

    // Reads a value; returns the status and fills type and bytes.
    LONG Read(HKEY root, const char* key, const char* name, DWORD* type, std::string* data) {
        HKEY h = nullptr;
        LONG status = RegOpenKeyExA(root, key, 0, KEY_QUERY_VALUE, &h);
        if (status != ERROR_SUCCESS) return status;
        DWORD size = 0;
        status = RegQueryValueExA(h, name, nullptr, type, nullptr, &size);
        if (status == ERROR_SUCCESS) {
            data->assign(size, '\0');
            status = RegQueryValueExA(h, name, nullptr, type, reinterpret_cast<BYTE*>(data->data()), &size);
        }
        RegCloseKey(h);
        return status;
    }
};

TEST_F(RegistryTest, ReadsTextValuesWithTheirTypes) {
    Use(kFixture);
    EXPECT_EQ(RegistryLoadError(), "");
    // The lengths are written out because a literal alone would end at its first NUL: "default
    // text" is 12 characters and 13 bytes with the NUL. A null name and an empty one both mean the
    // key's default value. Level is 10, stored with its low byte first.
    struct Case {
        const char* key;
        const char* name;
        DWORD type;
        std::string data;
    } cases[] = {
        {kVantorKey, "cortop", REG_SZ, std::string("C:\\Program Files\\CorvelTech\\Vantor 38.0\0", 40)},
        {kVantorKey, "CORTOP", REG_SZ, std::string("C:\\Program Files\\CorvelTech\\Vantor 38.0\0", 40)},
        {"software\\corveltech\\VANTOR\\38.0\\VNTR", "cortop", REG_SZ,
         std::string("C:\\Program Files\\CorvelTech\\Vantor 38.0\0", 40)},
        {kVantorKey, "Quoted", REG_SZ, std::string("say \"hi\"\0", 9)},
        {kVantorKey, nullptr, REG_SZ, std::string("default text\0", 13)},
        {kVantorKey, "", REG_SZ, std::string("default text\0", 13)},
        {kVantorKey, "Level", REG_DWORD, std::string("\x0a\0\0\0", 4)},
        {kVantorKey, "Blob", REG_BINARY, std::string("\x01\x02\xff", 3)},
        {kVantorKey, "Expand", REG_EXPAND_SZ, std::string("%PATH%\0", 7)},
        // A value of another type is reported with its type, so a caller can refuse it.
        {"SOFTWARE\\CorvelTech\\Nerix\\38.0", "NERIXTOP", REG_DWORD, std::string("\x01\0\0\0", 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " / " + (c.name ? c.name : "(null)"));
        // A number that none of the cases expects, so a type left unset is noticed.
        DWORD type = 999;
        std::string data;
        ASSERT_EQ(Read(HKEY_LOCAL_MACHINE, c.key, c.name, &type, &data), ERROR_SUCCESS);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(data, c.data);
    }
}

TEST_F(RegistryTest, MissingKeysAndValuesAndSmallBuffers) {
    Use(kFixture);
    HKEY h = nullptr;
    EXPECT_EQ(
        RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\CorvelTech\\Vantor\\36.0\\vntr", 0, KEY_QUERY_VALUE, &h),
        ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(h, nullptr);
    // The key exists under HKEY_LOCAL_MACHINE alone; the roots do not stand in for each other.
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kVantorKey, 0, KEY_QUERY_VALUE, &h), ERROR_FILE_NOT_FOUND);

    // The flag for the 64-bit view is accepted beside the read right and does not change which key
    // is found.
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kVantorKey, 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, &h),
              ERROR_SUCCESS);
    DWORD type = 999;
    DWORD size = 77;
    // This value exists in the file, but under another key.
    EXPECT_EQ(RegQueryValueExA(h, "NERIXTOP", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
    char small[8] = "XXXXXXX";
    size = sizeof small;
    EXPECT_EQ(RegQueryValueExA(h, "cortop", nullptr, &type, reinterpret_cast<BYTE*>(small), &size),
              ERROR_MORE_DATA);
    // A buffer of 8 bytes is too small, and size now says what is needed: 39 characters and the
    // NUL. The type is filled in as well.
    EXPECT_EQ(size, 40u);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_STREQ(small, "XXXXXXX");  // nothing written past or into a buffer too small
    // A buffer without a size is refused, since the call could not know how much it may write.
    EXPECT_EQ(RegQueryValueExA(h, "cortop", nullptr, &type, reinterpret_cast<BYTE*>(small), nullptr),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegCloseKey(h), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(h), ERROR_INVALID_HANDLE);  // closed twice
}

TEST_F(RegistryTest, WriteRightsAreRefused) {
    Use(kFixture);
    // The last entry is a read right with one write right added, which is enough for a refusal.
    for (REGSAM access : {KEY_WRITE, KEY_SET_VALUE, KEY_ALL_ACCESS, KEY_READ | KEY_CREATE_SUB_KEY}) {
        HKEY h = nullptr;
        EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kVantorKey, 0, access, &h), ERROR_ACCESS_DENIED)
            << access;
        EXPECT_EQ(h, nullptr);
    }
    HKEY h = nullptr;
    // The plain read right opens the same key, so the refusals above are due to the rights and not
    // to the path.
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kVantorKey, 0, KEY_READ, &h), ERROR_SUCCESS);
    RegCloseKey(h);
}

TEST_F(RegistryTest, ClassesRootIsAlsoUnderLocalMachine) {
    Use(kFixture);
    DWORD type = 0;
    std::string data;
    // The class keys are read here through a second path, SOFTWARE\Classes, and below through
    // HKEY_CLASSES_ROOT.
    EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\DATAEXTRACT.OLEINTERFACE.38.0\\CLSID", nullptr,
                   &type, &data),
              ERROR_SUCCESS);
    // A GUID text has 38 characters with its braces, 39 with the NUL. It keeps its letter case,
    // lower here and upper below, so whoever compares ids has to parse them.
    EXPECT_EQ(data, std::string("{8d3c5a10-2b4e-4f6a-9c1d-0e7f3a5b9c21}\0", 39));
    EXPECT_EQ(Read(HKEY_CLASSES_ROOT, "DATAEXTRACT.OLEINTERFACE.12.1\\CLSID", nullptr, &type, &data),
              ERROR_SUCCESS);
    EXPECT_EQ(data, std::string("{8D3C5A10-2B4E-4F6A-9C1D-0E7F3A5B9C22}\0", 39));
}

TEST_F(RegistryTest, NoFileMeansEveryKeyIsMissing) {
    Use(::testing::TempDir() + "no-such-registry.reg");
    HKEY h = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kVantorKey, 0, KEY_QUERY_VALUE, &h), ERROR_FILE_NOT_FOUND);
    // A file that does not exist is no error: the registry is empty and there is nothing to
    // report.
    EXPECT_EQ(RegistryLoadError(), "");
    // The same holds when no file is named at all.
    unsetenv("CORVELINT_REGISTRY");
    RegistryReload();
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kVantorKey, 0, KEY_QUERY_VALUE, &h), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, MalformedFilesLoadNothingAndSayWhere) {
    const std::string head =
        "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\A]\n\"ok\"=\"1\"\n";
    struct Case {
        const char* label;
        std::string text;
        const char* where;  // expected in the error
    } cases[] = {
        {"no header", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\A]\n", "line 1"},
        {"empty file", "", "line 1"},
        {"unterminated text", head + "\"x\"=\"open\n", "line 5"},
        {"lone backslash", head + "\"x\"=\"C:\\Temp\"\n", "line 5"},
        {"unknown root", head + "[HKEY_NOWHERE\\X]\n", "line 5"},
        {"unclosed section", head + "[HKEY_LOCAL_MACHINE\\SOFTWARE\\B\n", "line 5"},
        {"value before any key", "Windows Registry Editor Version 5.00\n\"x\"=\"1\"\n", "line 2"},
        {"bad dword", head + "\"x\"=dword:12345678Z\n", "line 5"},
        {"bad hex", head + "\"x\"=hex:1,zz\n", "line 5"},
        {"missing equals", head + "\"x\" \"1\"\n", "line 5"},
        {"unended hex continuation", head + "\"x\"=hex:01,\\\n", "line 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        UseText(c.text);
        HKEY h = nullptr;
        // The key from head is missing too: an error further down discards the whole file, not
        // just the bad line.
        EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\A", 0, KEY_QUERY_VALUE, &h),
                  ERROR_FILE_NOT_FOUND);
        std::string error = RegistryLoadError();
        // The message must name both the file and the line.
        EXPECT_NE(error.find("registry_test.reg"), std::string::npos) << error;
        EXPECT_NE(error.find(c.where), std::string::npos) << error;
    }
}

TEST_F(RegistryTest, AcceptsBomsDeletionsAndContinuations) {
    // The first section is opened twice. The second time adds to the key, so "multi" stays while
    // "gone" is deleted by the minus sign. The last line removes B and with it B\C, which was
    // filled just before.
    UseText(
        "\xEF\xBB\xBFWindows Registry Editor Version 5.00\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\A]\n\"gone\"=\"1\"\n\"multi\"=hex(7):41,00,00,00,\\\n  "
        "42,00,00,00,00,00\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\A]\n\"gone\"=-\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\B\\C]\n\"x\"=\"1\"\n[-HKEY_LOCAL_MACHINE\\SOFTWARE\\B]\n");
    EXPECT_EQ(RegistryLoadError(), "");
    DWORD type = 0;
    std::string data;
    EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, "SOFTWARE\\A", "gone", &type, &data), ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(Read(HKEY_LOCAL_MACHINE, "SOFTWARE\\A", "multi", &type, &data), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_MULTI_SZ);
    // The ten hex bytes are UTF-16 with the low byte first: A, NUL, B, NUL, NUL. As UTF-8 each
    // unit becomes one byte, which makes 5, and the joined lines leave no trace.
    EXPECT_EQ(data, std::string("A\0B\0\0", 5));
    EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, "SOFTWARE\\B\\C", "x", &type, &data), ERROR_FILE_NOT_FOUND);

    // The registry editor's own output: UTF-16LE with a BOM.
    std::u16string wide =
        u"Windows Registry Editor Version 5.00\r\n[HKEY_CURRENT_USER\\Env]\r\n\"Name\"=\"W\u00E4rme\"\r\n";
    std::string bytes = "\xFF\xFE";
    // Low byte first, to match the byte order mark FF FE.
    for (char16_t c : wide) bytes += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    UseText(bytes);
    ASSERT_EQ(Read(HKEY_CURRENT_USER, "Env", "name", &type, &data), ERROR_SUCCESS) << RegistryLoadError();
    // The one unit 00E4 becomes the two bytes C3 A4, so the five letters take 6 bytes and the NUL
    // makes 7.
    EXPECT_EQ(data, std::string("W\xC3\xA4rme\0", 7));
}

// A key path of n components and n removals each cost about n: a file of 30,000 components in
// one path would take gigabytes if every prefix were stored whole, and 20,000 removals would
// each scan every key.
TEST_F(RegistryTest, DeepPathsAndManyRemovalsStayLinear) {
    std::string deep;
    // The path starts with a backslash, which suits the text behind the root's name; the lookup
    // below drops it with substr(1).
    for (int i = 0; i < 30000; ++i) deep += "\\k";
    std::string text =
        "Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE" + deep + "]\n\"v\"=\"deep\"\n";
    for (int i = 0; i < 20000; ++i) {
        std::string key = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\K" + std::to_string(i);
        text += key + "\\Sub]\n\"v\"=\"" + std::to_string(i) + "\"\n";
        // Odd numbers are removed again right after they are added. substr(1) drops the opening
        // bracket, so that "[-" can take its place: number 1 gives
        // [-HKEY_LOCAL_MACHINE\SOFTWARE\K1].
        if (i % 2) text += "[-" + key.substr(1) + "]\n";
    }
    // A removal takes the key and what lies below it, not a key whose name merely starts alike.
    text += "[HKEY_LOCAL_MACHINE\\SOFTWARE\\K1X]\n\"v\"=\"kept\"\n[-HKEY_LOCAL_MACHINE\\SOFTWARE\\K1]\n";
    UseText(text);
    // K1 was already removed in the loop, so this also shows that removing a missing key is no
    // error.
    ASSERT_EQ(RegistryLoadError(), "");
    DWORD type = 0;
    std::string data;
    ASSERT_EQ(Read(HKEY_LOCAL_MACHINE, deep.substr(1).c_str(), "v", &type, &data), ERROR_SUCCESS);
    EXPECT_EQ(data, std::string("deep\0", 5));
    // 19998 is even and was kept; 19999 is odd and went together with its Sub key.
    EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, "SOFTWARE\\K19998\\Sub", "v", &type, &data), ERROR_SUCCESS);
    EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, "SOFTWARE\\K19999\\Sub", "v", &type, &data), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, "SOFTWARE\\K1X", "v", &type, &data), ERROR_SUCCESS);
    EXPECT_EQ(data, std::string("kept\0", 5));
    HKEY h = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\K1", 0, KEY_QUERY_VALUE, &h),
              ERROR_FILE_NOT_FOUND);
    // No section names K2 itself. It exists as the parent of K2\Sub and can be opened like any
    // other key.
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\K2", 0, KEY_QUERY_VALUE, &h), ERROR_SUCCESS);
    RegCloseKey(h);
}

}  // namespace
