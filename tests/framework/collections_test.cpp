// Lists, dictionaries and the case: order, first-entry lookups, stable sorting, hashed lookups.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/framework/case.h"
#include "platform/framework/ctcollection.h"
#include "platform/framework/ctitem.h"
#include "platform/framework/ctref.h"
#include "platform/framework/ctstring.h"

namespace {
TEST(CTDictionaryTest, FirstEntryOfAKeyWinsAndIterationKeepsInsertionOrder) {
    CTDictionary d(256);
    int a = 1, b = 2, c = 3;
    d.AddKeyString("S1", &a);
    d.AddKeyString("s1", &b);
    d.AddKeyString("S1", &c);
    EXPECT_EQ(d.FindKeyString("S1"), &a);
    EXPECT_EQ(d.FindKeyString("s1"), &b);
    EXPECT_EQ(d.FindKeyString("S1 "), nullptr);
    EXPECT_TRUE(d.ExistsKeyString("S1"));
    EXPECT_FALSE(d.ExistsKeyString("S2"));
    EXPECT_EQ(d.Length(), 3);
    std::vector<void*> seen;
    std::vector<std::string> keys;
    for (d.GotoTop(); d.Retrieve(); d.Next()) {
        seen.push_back(d.Retrieve());
        keys.push_back(d.RetrieveKey());
    }
    EXPECT_EQ(seen, (std::vector<void*>{&a, &b, &c}));
    EXPECT_EQ(keys, (std::vector<std::string>{"S1", "s1", "S1"}));
    int released = 0;
    d.DestroyAll([](void*, void* ctx) { ++*static_cast<int*>(ctx); }, &released);
    EXPECT_EQ(released, 3);
    EXPECT_EQ(d.FindKeyString("S1"), nullptr);
}

// A dictionary as large as a plant's stream table: every key is found at its first entry through
// the index's growth, absent keys (also the empty text, and keys that differ in one byte) are not.
TEST(CTDictionaryTest, LargeTableFindsEveryFirstEntry) {
    CTDictionary d;
    std::vector<int> values(100000);
    for (size_t i = 0; i < values.size(); ++i) d.AddKeyString(("S" + std::to_string(i)).c_str(), &values[i]);
    d.AddKeyString("S7", nullptr);
    for (size_t i = 0; i < values.size(); i += 997)
        ASSERT_EQ(d.FindKeyString(("S" + std::to_string(i)).c_str()), &values[i]) << i;
    EXPECT_EQ(d.FindKeyString("S7"), &values[7]);
    EXPECT_EQ(d.Length(), 100001);
    for (const char* absent : {"", "S", "S100000", "s1", "S1 "})
        EXPECT_FALSE(d.ExistsKeyString(absent)) << absent;
    d.AddKeyString("", &values[0]);
    EXPECT_EQ(d.FindKeyString(""), &values[0]);
    d.DestroyAll(nullptr);
    EXPECT_FALSE(d.ExistsKeyString("S1"));
}

// The same key asked again and again, as the library asks for one object's facts: an answer
// stays right while entries are added between the questions, a key not found is found once
// added, the next entry is taken only for the first of its key, and nothing of an emptied
// dictionary is answered.
TEST(CTDictionaryTest, RepeatedLookupsFollowTheEntriesAdded) {
    CTDictionary d;
    int a = 1, b = 2, c = 3;
    EXPECT_EQ(d.FindKeyString("S1"), nullptr);
    EXPECT_EQ(d.FindKeyString("S1"), nullptr);
    d.AddKeyString("S1", &a);
    EXPECT_EQ(d.FindKeyString("S1"), &a);
    d.AddKeyString("S1", &b);  // a second entry of the key: the first still counts
    EXPECT_EQ(d.FindKeyString("S1"), &a);
    EXPECT_FALSE(d.ExistsKeyString("S2"));
    d.AddKeyString("S2", &c);
    EXPECT_TRUE(d.ExistsKeyString("S2"));
    EXPECT_EQ(d.FindKeyString("S2"), &c);
    EXPECT_EQ(d.FindKeyString("S"), nullptr);    // a prefix of the last key
    EXPECT_EQ(d.FindKeyString("S22"), nullptr);  // the last key and more
    EXPECT_EQ(d.FindKeyString("S1"), &a);
    // Walking the entries in order, as the library walks its objects: the entry after the last
    // one found is taken only when it is the first of its key.
    d.AddKeyString("S3", &a);
    d.AddKeyString("S1", &c);
    d.AddKeyString("S4", &b);
    EXPECT_EQ(d.FindKeyString("S2"), &c);
    EXPECT_EQ(d.FindKeyString("S3"), &a);
    EXPECT_EQ(d.FindKeyString("S1"), &a);  // the entry after S3 is a second one of S1
    EXPECT_EQ(d.FindKeyString("S4"), &b);
    d.DestroyAll(nullptr);
    EXPECT_EQ(d.FindKeyString("S1"), nullptr);
    d.AddKeyString("S1", &c);
    EXPECT_EQ(d.FindKeyString("S1"), &c);
}

// The library's own name tables: typed values under the dictionary's rules.
TEST(CTKeyedTableTest, TypedValuesKeepTheFirstEntryOfAKey) {
    CTKeyedTable<std::vector<std::string>> t;
    EXPECT_EQ(t.Find("U1"), nullptr);
    t.Add("U1", {"Q1"});
    t.Add("U1", {"Q2"});
    ASSERT_NE(t.Find("U1"), nullptr);
    t.Find("U1")->push_back("Q3");  // the value is the table's, changed in place
    EXPECT_EQ(*t.Find("U1"), (std::vector<std::string>{"Q1", "Q3"}));
    EXPECT_EQ(t.Size(), 2u);
    EXPECT_EQ(t.FindOrAdd("U1", {"Q4"}), (std::vector<std::string>{"Q1", "Q3"}));
    EXPECT_EQ(t.FindOrAdd("U2", {"Q4"}), (std::vector<std::string>{"Q4"}));
    EXPECT_EQ(t.Size(), 3u);
    CTKeyIndex names;
    EXPECT_EQ(names.Locate("A"), -1);
    EXPECT_TRUE(names.AddNew("A"));  // looked for, then added: found at once
    EXPECT_EQ(names.Locate("A"), 0);
    EXPECT_FALSE(names.AddNew("A"));
    EXPECT_TRUE(names.AddNew("B"));
    EXPECT_EQ(names.Locate("B"), 1);  // the refused second "A" took no position
    EXPECT_STREQ(names.Key(0), "A");
    t.Clear();
    EXPECT_EQ(t.Find("U1"), nullptr);
    EXPECT_EQ(t.Size(), 0u);
}

TEST(CTListTest, CursorWalks) {
    CTList l;
    int v[3] = {10, 20, 30};
    for (int& x : v) l.Add(&x);
    l.GotoTop();
    EXPECT_EQ(l.Get(), &v[0]);
    EXPECT_EQ(l.Retrieve(), &v[1]);
    EXPECT_EQ(l.Get(), &v[1]);
    EXPECT_EQ(l.Get(), &v[2]);
    EXPECT_EQ(l.Get(), nullptr);
    l.GotoBottom();
    EXPECT_EQ(l.Retrieve(), &v[2]);
    EXPECT_EQ(l.RetrieveIDX(1), &v[1]);
    EXPECT_EQ(l.RetrieveIDX(3), nullptr);
    EXPECT_EQ(l.RetrieveIDX(-1), nullptr);
    int key = 20;
    auto equal = [](void* e, void* k) { return *static_cast<int*>(e) == *static_cast<int*>(k) ? 1 : 0; };
    EXPECT_EQ(l.FirstThat(equal, &key), &v[1]);
    CTList empty;
    empty.GotoBottom();
    EXPECT_EQ(empty.Retrieve(), nullptr);
}

TEST(CTListTest, SortIsStable) {
    struct Hx {
        double key;
        int row;
    } hx[] = {{60, 0}, {20, 1}, {60, 2}, {20, 3}, {40, 4}, {20, 5}};
    CTList l;
    for (Hx& h : hx) l.Add(&h);
    l.Sort([](const void* a, const void* b) {
        double ka = (*static_cast<Hx*const*>(a))->key, kb = (*static_cast<Hx*const*>(b))->key;
        return ka > kb ? 1 : ka < kb ? -1 : 0;
    });
    std::vector<int> rows;
    for (long i = 0; i < l.Length(); ++i) rows.push_back(static_cast<Hx*>(l.RetrieveIDX(i))->row);
    EXPECT_EQ(rows, (std::vector<int>{1, 3, 5, 4, 0, 2}));
}

TEST(CaseTest, ItemsByNameIndexAndDeletion) {
    const long items = CTItem::LiveCount();
    {
        Case c;
        for (const char* n : {"A", "B", "A", "C"}) {
            CTItem* item = new CTItem(n, "stream");
            item->AddRef();
            c.Add(item, 0);
            item->Release();
        }
        EXPECT_EQ(c.GetItemCount(), 4);
        CTItem* firstA = c.GetItemByIndex(0);
        EXPECT_EQ(c.FindByName("A"), firstA);
        EXPECT_EQ(c.DeleteItem("A"), 1);
        EXPECT_EQ(c.FindByName("A"), c.GetItemByIndex(1));  // the second A is now found
        EXPECT_EQ(c.GetItemCount(), 3);
        EXPECT_EQ(c.DeleteItem("missing"), 0);
        CTItem* b = c.FindByName("B");
        EXPECT_EQ(c.Remove(b), 1);
        EXPECT_EQ(c.FindByName("B"), nullptr);
        EXPECT_EQ(c.GetItemByIndex(5), nullptr);
        EXPECT_EQ(c.Add(nullptr, 0), 0);

        // A name whose items were all removed is found again once one of its name is added; a
        // later item of a name that is removed leaves the first in place.
        CTItem* again = new CTItem("B", "stream");
        again->AddRef();
        c.Add(again, 0);
        EXPECT_EQ(c.FindByName("B"), again);
        CTItem* laterB = new CTItem("B", "stream");
        laterB->AddRef();
        c.Add(laterB, 0);
        EXPECT_EQ(c.Remove(laterB), 1);
        EXPECT_EQ(c.FindByName("B"), again);
        EXPECT_EQ(c.DeleteItem("B"), 1);
        EXPECT_EQ(c.DeleteItem("B"), 0);
        again->Release();
        laterB->Release();
        c.Clear(true);
        EXPECT_EQ(c.FindByName("A"), nullptr);
        EXPECT_EQ(c.GetItemCount(), 0);
    }
    EXPECT_EQ(CTItem::LiveCount(), items);
}

TEST(CaseTest, ItemsAddedSinceTheLastLookupAreFoundRemovedAndKeptInOrder) {
    Case c;
    auto add = [&](const char* name) {
        const CTRef<CTItem> item = CTRef<CTItem>::Make(name, "stream");
        c.Add(item.Get(), 0);
        return item.Get();  // the case holds it
    };
    CTItem* a1 = add("A");
    EXPECT_EQ(c.FindByName("A"), a1);
    CTItem* b = add("B");
    CTItem* a2 = add("A");
    CTItem* last = add("C");
    // a1 was looked up before, a2 and b not yet.
    EXPECT_EQ(c.Remove(a1), 1);
    EXPECT_EQ(c.FindByName("A"), a2);
    EXPECT_EQ(c.FindByName("B"), b);
    // An item removed before any lookup came after it.
    CTItem* b2 = add("B");
    EXPECT_EQ(c.Remove(b2), 1);
    EXPECT_EQ(c.FindByName("B"), b);
    EXPECT_EQ(c.DeleteItem("B"), 1);
    EXPECT_EQ(c.FindByName("B"), nullptr);
    ASSERT_EQ(c.GetItemCount(), 2);
    EXPECT_EQ(c.GetItemByIndex(0), a2);
    EXPECT_EQ(c.GetItemByIndex(1), last);
    EXPECT_EQ(c.FindByName("C"), last);
}

// Items whose references are handed over join the case after those it holds, in order, with no
// reference of the case's own: clearing the case frees them. The observer sees each once.
TEST(CaseTest, ItemsHandedOverAreHeldWithTheirOwnReference) {
    const long before = CTItem::LiveCount();
    {
        Case c;
        const CTRef<CTItem> first = CTRef<CTItem>::Make("F", "stream");
        c.Add(first.Get(), 0);
        std::vector<CTItem*> handed;
        for (const char* name : {"H1", "H2", "F"})
            handed.push_back(CTRef<CTItem>::Make(name, "stream").Hand());
        handed.insert(handed.begin() + 1, nullptr);
        std::vector<std::string> seen;
        c.SetAddObserver([&](const CTItem& item) { seen.push_back(item._get_szName()); });
        c.AddHandedOver(handed);
        EXPECT_TRUE(handed.empty());
        EXPECT_EQ(seen, (std::vector<std::string>{"H1", "H2", "F"}));
        ASSERT_EQ(c.GetItemCount(), 4);
        EXPECT_STREQ(c.GetItemByIndex(3)->_get_szName(), "F");
        EXPECT_EQ(c.FindByName("F"), first.Get());  // the first of a name stays the one found
        EXPECT_STREQ(c.FindByName("H2")->_get_szName(), "H2");
        c.Clear(true);
        EXPECT_EQ(CTItem::LiveCount(), before + 1);  // `first`, still held here
    }
    EXPECT_EQ(CTItem::LiveCount(), before);
}

TEST(CTItemTest, VariablesAndPaths) {
    CTItem item("E1", "htHeatExchanger");
    CTValue* table = new CTValue;
    item.AddVariable("PropertyTable", table);
    CTValue* second = new CTValue;
    second->AddRef();
    EXPECT_FALSE(item.AddVariable("PropertyTable", second));  // a second variable of one name is refused
    second->Release();
    CTValue* stream = table->AddSubvalue(0.0, "W$E1In", 0);
    stream->AddSubvalue(0.0, "prpTemperature", 0)->AddSubvalue(20.0, nullptr, 0);
    EXPECT_EQ(item.FollowPath("PropertyTable", 1, 0), table);
    EXPECT_EQ(item.FollowPath("Duty", 1, 0), nullptr);
    EXPECT_EQ(item.GetVariableCount(), 1);
    ASSERT_NE(item.FollowPath("PropertyTable.W$E1In.prpTemperature", 1, 0), nullptr);
    EXPECT_EQ(
        item.FollowPath("PropertyTable.W$E1In.prpTemperature", 1, 0)->GetSubvalueByIndex(0)->GetAsDouble(),
        20.0);
}
}  // namespace

// An item with many variables of its own (a case file's item) finds each of them once they are
// indexed, in the order they were added, and still refuses a second one of a name.
TEST(CTItemTest, ManyVariablesOfItsOwn) {
    CTItem item("S1", "stream");
    for (int i = 0; i < 40; ++i) {
        CTValue* v = new CTValue;
        v->SetValue(static_cast<double>(i));
        ASSERT_TRUE(item.AddVariable(("V" + std::to_string(i)).c_str(), v)) << i;
    }
    CTValue* again = new CTValue;
    again->AddRef();
    EXPECT_FALSE(item.AddVariable("V3", again));
    EXPECT_FALSE(item.AddVariable("V39", again));
    again->Release();
    ASSERT_EQ(item.GetVariableCount(), 40);
    for (int i = 0; i < 40; ++i) {
        EXPECT_STREQ(item.GetVariableName(i), ("V" + std::to_string(i)).c_str());
        ASSERT_NE(item.GetVariable(("V" + std::to_string(i)).c_str()), nullptr) << i;
        EXPECT_EQ(item.GetVariable(("V" + std::to_string(i)).c_str())->GetAsDouble(), i);
    }
    EXPECT_EQ(item.GetVariable("V40"), nullptr);
}
