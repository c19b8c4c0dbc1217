// NameIndex: the first position of each name, across the growth of its table.
#include "corvelint/excelbuild/nameindex.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_map>
#include <vector>

TEST(NameIndex, AnswersTheFirstPositionOfEachNameAsTheTableGrows) {
    // Names that differ in one byte, an empty name, a "$" inside, and every tenth name given
    // again later; enough of them for the table to grow several times.
    std::vector<std::string> names;
    for (int i = 0; i < 20000; ++i)
        names.push_back("C" + std::to_string(i / 7) + "$E" + std::to_string(i) + "In");
    names.push_back("");
    for (int i = 0; i < 20000; i += 10) names.push_back(names[static_cast<size_t>(i)]);
    NameIndex index;
    std::unordered_map<std::string, size_t> first;
    for (size_t position = 0; position < names.size(); ++position) {
        const size_t expected = first.try_emplace(names[position], position).first->second;
        ASSERT_EQ(index.Add(names[position]), expected) << names[position];
    }
    EXPECT_EQ(index.Size(), names.size());
    for (const auto& [name, position] : first) ASSERT_EQ(index.Find(name), position) << name;
    for (const char* absent : {"C0$E0I", "C0$E0Inn", "c0$E0In", "C2857$E20000In"})
        EXPECT_EQ(index.Find(absent), NameIndex::npos) << absent;
    EXPECT_EQ(index.Name(3), names[3]);

    index.Clear();
    EXPECT_EQ(index.Find(names[0]), NameIndex::npos);
    EXPECT_EQ(index.Size(), 0u);
    EXPECT_EQ(index.Add(names[5]), 0u);
    EXPECT_EQ(index.Find(names[5]), 0u);
}
