// Builders: work on disjoint values on threads beside the caller's, counted and freed as on one.
#include "platform/framework/builders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/framework/ctitem.h"
#include "platform/framework/ctref.h"
#include "platform/framework/ctvalue.h"
#include "platform/framework/interned.h"
#include "platform/framework/model.h"

namespace {

// A value with a long text, a named sub-value with units and a number: every pool and shared
// table a value uses.
CTRef<CTValue> MakeValue(size_t i) {
    CTRef<CTValue> v = CTRef<CTValue>::Make();
    *v = ("a text longer than a value's own word, number " + std::to_string(i)).c_str();
    CTValue* sub = v->AddSubvalue(static_cast<double>(i), ("name" + std::to_string(i % 7)).c_str(), 0);
    sub->AssignUnits(i % 2 ? "kJ*s^-1" : "C", 0, 0);
    v->AddSubvalue(0.5, nullptr, 0);
    return v;
}

TEST(Builders, EveryIndexRunsOnceAndItsValuesAreCountedAndFreedOnTheCaller) {
    constexpr size_t kCount = 3000;
    const long before = CTValue::LiveCount();
    std::vector<CTRef<CTValue>> made(kCount);
    std::vector<int> runs(kCount, 0);
    std::vector<std::thread::id> where(kCount);
    std::atomic<bool> besideSeen{false};
    const std::thread::id caller = std::this_thread::get_id();
    BuildBeside(kCount, 6, [&](size_t i) {
        ++runs[i];
        where[i] = std::this_thread::get_id();
        if (where[i] != caller) besideSeen = true;
        // The first call waits (a while at most) for a thread beside the caller to take part.
        for (int wait = 0; i == 0 && !besideSeen && wait < 2000; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        made[i] = MakeValue(i);
    });
    EXPECT_EQ(runs, std::vector<int>(kCount, 1));
    // Three values each, whichever thread made them.
    EXPECT_EQ(CTValue::LiveCount(), before + static_cast<long>(3 * kCount));
    // Some values were made beside the caller (a fast thread may have made them all).
    EXPECT_TRUE(std::any_of(where.begin(), where.end(), [&](std::thread::id t) { return t != caller; }));
    for (size_t i = 0; i < kCount; ++i) {
        const CTRef<CTValue> expected = MakeValue(i);
        ASSERT_EQ(made[i]->GetAsString(), expected->GetAsString());
        const CTValue* sub = made[i]->GetSubvalueByIndex(0);
        // One interned name and one label whichever thread asked for them.
        EXPECT_EQ(&sub->GetNameText(), InternText("name" + std::to_string(i % 7)));
        EXPECT_EQ(&sub->GetUnitsText(), &expected->GetSubvalueByIndex(0)->GetUnitsText());
        EXPECT_EQ(sub->GetAsDouble(), static_cast<double>(i));
    }
    made.clear();
    EXPECT_EQ(CTValue::LiveCount(), before);
    // The blocks freed here serve the caller again.
    const CTRef<CTValue> again = MakeValue(1);
    EXPECT_EQ(again->GetSubvalueByIndex(1)->GetAsDouble(), 0.5);
}

TEST(Builders, AnExceptionComesBackToTheCallerOnceEveryThreadHasStopped) {
    const long before = CTValue::LiveCount();
    std::vector<CTRef<CTValue>> made(2000);
    EXPECT_THROW(BuildBeside(made.size(), 4,
                             [&](size_t i) {
                                 made[i] = MakeValue(i);
                                 if (i == 700) throw std::runtime_error("stop");
                             }),
                 std::runtime_error);
    long kept = 0;
    for (const CTRef<CTValue>& v : made) kept += v ? 3 : 0;
    EXPECT_EQ(CTValue::LiveCount(), before + kept);
    made.clear();
    EXPECT_EQ(CTValue::LiveCount(), before);
}

// The refresh's two halves: one beside, one on the caller's own thread, values made on both and
// counted as on one; an exception of either comes back once both have returned.
TEST(Builders, BesideTheCallerEachHalfOnItsOwnThread) {
    const long before = CTValue::LiveCount();
    const std::thread::id caller = std::this_thread::get_id();
    std::thread::id besideThread, hereThread;
    std::vector<CTRef<CTValue>> beside(500), here(500);
    BuildBesideCaller(
        [&] {
            besideThread = std::this_thread::get_id();
            EXPECT_GT(g_buildersRunning.load(), 0);
            for (size_t i = 0; i < beside.size(); ++i) beside[i] = MakeValue(i);
        },
        [&] {
            hereThread = std::this_thread::get_id();
            for (size_t i = 0; i < here.size(); ++i) here[i] = MakeValue(i + 1000);
        });
    EXPECT_EQ(hereThread, caller);
    EXPECT_NE(besideThread, caller);
    EXPECT_EQ(g_buildersRunning.load(), 0);
    EXPECT_EQ(beside[499]->GetSubvalueByIndex(0)->GetAsDouble(), 499.0);
    EXPECT_EQ(here[3]->GetSubvalueByIndex(0)->GetAsDouble(), 1003.0);
    EXPECT_EQ(CTValue::LiveCount(), before + 3000);
    beside.clear();
    here.clear();
    EXPECT_EQ(CTValue::LiveCount(), before);

    bool hereRan = false;
    EXPECT_THROW(BuildBesideCaller([] { throw std::runtime_error("beside"); }, [&] { hereRan = true; }),
                 std::runtime_error);
    EXPECT_TRUE(hereRan);
    EXPECT_THROW(BuildBesideCaller([] {}, [] { throw std::logic_error("here"); }), std::logic_error);
    EXPECT_EQ(g_buildersRunning.load(), 0);
}

TEST(Builders, OneThreadIsTheCallerWorkingInOrder) {
    std::vector<size_t> order;
    const std::thread::id caller = std::this_thread::get_id();
    BuildBeside(50, 1, [&](size_t i) {
        EXPECT_EQ(std::this_thread::get_id(), caller);
        order.push_back(i);
    });
    std::vector<size_t> expected(50);
    for (size_t i = 0; i < expected.size(); ++i) expected[i] = i;
    EXPECT_EQ(order, expected);
    LimitBuilderThreads(1);
    EXPECT_EQ(BuilderThreads(), 1u);
    LimitBuilderThreads(0);
    EXPECT_GE(BuilderThreads(), 1u);
    EXPECT_LE(BuilderThreads(), 8u);
}

// Items named, constructed by one model and given values of their own on several threads at once
// (an import's rows): names short, pooled and longer than the pools, two classes met in turns.
TEST(Builders, ItemsMadeBesideKeepTheirNamesClassesAndValues) {
    Model model;
    model.AddClass({"stream", {{"Inlets", ""}, {"Temperature", "C"}}});
    model.AddClass({"mixer", {{"Inlets", ""}}});
    auto nameOf = [](size_t i) { return "item " + std::to_string(i) + std::string(i % 300, 'x'); };
    constexpr size_t kCount = 2000;
    const long items = CTItem::LiveCount(), values = CTValue::LiveCount();
    std::vector<CTRef<CTItem>> made(kCount);
    BuildBeside(kCount, 6, [&](size_t i) {
        CTRef<CTItem> item = CTRef<CTItem>::Make();
        item->_set_szName(nameOf(i).c_str());
        item->_set_szClassName(i % 3 ? "stream" : "mixer");
        model.InvokeMethod(item.Get(), "Constructor", nullptr, nullptr);
        item->GetVariableByIndex(0)
            ->AddSubvalue(static_cast<double>(i), nullptr, 0)
            ->SetOwnName(item->_get_szName());
        made[i] = std::move(item);
    });
    for (size_t i = 0; i < kCount; ++i) {
        const CTItem& item = *made[i];
        ASSERT_EQ(item._get_szName(), nameOf(i));
        ASSERT_STREQ(item._get_szClassName(), i % 3 ? "stream" : "mixer");
        ASSERT_EQ(item.GetVariableCount(), i % 3 ? 2 : 1);
        const CTValue* entry = item.GetVariableByIndex(0)->GetSubvalueByIndex(0);
        ASSERT_EQ(entry->GetNameText(), nameOf(i));
        ASSERT_EQ(entry->GetAsDouble(), static_cast<double>(i));
    }
    made.clear();
    EXPECT_EQ(CTItem::LiveCount(), items);
    EXPECT_EQ(CTValue::LiveCount(), values);
}

// The caller takes each index in order once its work is done, while the threads work ahead; take
// may stop the rest, and the first exception of a work or of take comes back once all stopped.
TEST(Builders, WorkMadeAheadIsTakenInOrderAfterItsWork) {
    for (const unsigned threads : {1u, 4u}) {
        constexpr size_t kCount = 500;
        std::vector<int> made(kCount, 0);
        std::vector<size_t> taken;
        BuildAhead(
            kCount, threads, [&](size_t i) { made[i] = static_cast<int>(i) + 1; },
            [&](size_t i) {
                EXPECT_EQ(made[i], static_cast<int>(i) + 1) << i;
                taken.push_back(i);
                return true;
            });
        ASSERT_EQ(taken.size(), kCount) << threads;
        for (size_t i = 0; i < kCount; ++i) ASSERT_EQ(taken[i], i);

        taken.clear();
        std::atomic<size_t> worked{0};
        BuildAhead(
            kCount, threads, [&](size_t) { ++worked; },
            [&](size_t i) {
                taken.push_back(i);
                return i < 9;
            });
        EXPECT_EQ(taken.size(), 10u) << threads;
        EXPECT_GE(worked.load(), 10u);

        taken.clear();
        EXPECT_THROW(BuildAhead(
                         kCount, threads,
                         [&](size_t i) {
                             if (i == 20) throw std::runtime_error("work");
                         },
                         [&](size_t i) {
                             taken.push_back(i);
                             return true;
                         }),
                     std::runtime_error);
        EXPECT_LE(taken.size(), 20u) << threads;
        EXPECT_THROW(BuildAhead(
                         kCount, threads, [](size_t) {},
                         [](size_t i) -> bool {
                             if (i == 3) throw std::logic_error("take");
                             return true;
                         }),
                     std::logic_error);
    }
}

}  // namespace
