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
    // Once as the table grows by itself, once with room made for all names (and more) midway.
    for (const bool reserve : {false, true}) {
        NameIndex index;
        std::unordered_map<std::string, size_t> first;
        for (size_t position = 0; position < names.size(); ++position) {
            if (reserve && position == 5000) index.Reserve(3 * names.size());
            const size_t expected = first.try_emplace(names[position], position).first->second;
            ASSERT_EQ(index.Add(names[position]), expected) << names[position];
        }
        EXPECT_EQ(index.Size(), names.size());
        for (const auto& [name, position] : first) ASSERT_EQ(index.Find(name), position) << name;
        for (const char* absent : {"C0$E0I", "C0$E0Inn", "c0$E0In", "C2857$E20000In"})
            EXPECT_EQ(index.Find(absent), NameIndex::npos) << absent;
        EXPECT_EQ(index.Name(3), names[3]);
    }

    NameIndex index;
    index.Add(names[0]);
    index.Clear();
    EXPECT_EQ(index.Find(names[0]), NameIndex::npos);
    EXPECT_EQ(index.Size(), 0u);
    EXPECT_EQ(index.Add(names[5]), 0u);
    EXPECT_EQ(index.Find(names[5]), 0u);
}

TEST(NameIndex, NamesAddedLaterAnswerAsIfAddedAtOnceAndTheFirstSharedOneIsKept) {
    // Exchangers added at once, then items in batches; an item named like a later exchanger's
    // name and two items of one name: the first of them in order of addition is kept.
    std::vector<std::string> exchangers, items;
    for (int i = 0; i < 500; ++i) exchangers.push_back("E" + std::to_string(i));
    for (int i = 0; i < 3000; ++i) items.push_back("S$E" + std::to_string(i) + "In");
    items[1700] = "E499";
    items[2500] = items[100];
    NameIndex index;
    for (const std::string& name : exchangers) index.Add(name);
    for (const std::string& name : items) index.AddLater(name, NameIndex::Hash(name));
    EXPECT_EQ(index.Size(), exchangers.size() + items.size());
    index.Settle();
    EXPECT_EQ(index.FirstTaken(), (std::pair<size_t, size_t>{500 + 1700, 499}));
    EXPECT_EQ(index.Find("S$E2999In"), 500u + 2999u);
    EXPECT_EQ(index.Find(items[100]), 600u);
    // An Add after names waiting in the batch comes after them.
    index.AddLater("waiting", NameIndex::Hash("waiting"));
    EXPECT_EQ(index.Add("after"), 3501u);
    EXPECT_EQ(index.Find("waiting"), 3500u);
}
