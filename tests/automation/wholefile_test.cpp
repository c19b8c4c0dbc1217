// ReadWholeFile: a file's bytes exactly, whatever its size and kind, or the reason it has none.
#include "platform/win32/wholefile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

TEST(WholeFileTest, ReadsEveryByteOrSaysWhy) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("corvel-wholefile-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // Megabytes, with NULs and a last odd byte.
    std::string written(std::size_t{3} << 20, '\0');
    for (std::size_t i = 0; i < written.size(); ++i) written[i] = static_cast<char>(i * 31 % 251);
    written += 'z';
    const std::string path = (folder / "big.bin").string();
    std::ofstream(path, std::ios::binary) << written;
    std::string bytes, why;
    ASSERT_TRUE(ReadWholeFile(path, &bytes, &why)) << why;
    EXPECT_EQ(bytes, written);

    const std::string empty = (folder / "empty.bin").string();
    std::ofstream(empty, std::ios::binary).flush();
    ASSERT_TRUE(ReadWholeFile(empty, &bytes, &why)) << why;
    EXPECT_TRUE(bytes.empty());
    // Not a plain file.
    ASSERT_TRUE(ReadWholeFile("/dev/null", &bytes, &why)) << why;
    EXPECT_TRUE(bytes.empty());

    EXPECT_FALSE(ReadWholeFile(folder.string(), &bytes, &why));
    EXPECT_EQ(why, "cannot be read: it is a folder");
    EXPECT_FALSE(ReadWholeFile((folder / "missing").string(), &bytes, &why));
    EXPECT_EQ(why, "cannot be opened: No such file or directory");
    std::filesystem::remove_all(folder);
}

}  // namespace
