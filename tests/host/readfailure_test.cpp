// The case view's reader when memory runs out: wherever an allocation fails, the reader leaves by
// its exception and nothing it made is left alive. Every allocation of this test program goes
// through the counting operator new below, which throws once a chosen allocation is reached.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "platform/framework/case.h"
#include "platform/framework/ctitem.h"
#include "platform/framework/ctref.h"
#include "platform/framework/ctvalue.h"
#include "platform/framework/model.h"
#include "tools/host/casejson.h"
#include "tools/host/modelfile.h"

namespace {
// The number of allocations still allowed before one fails; negative: none fails.
long g_allocationsLeft = -1;

void* Allocate(std::size_t size) {
    if (g_allocationsLeft == 0) throw std::bad_alloc();
    if (g_allocationsLeft > 0) --g_allocationsLeft;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

// A small view with what the reader builds: items of two classes laid out by their class,
// values of their own, empty ones, sub-values and an item the full reader has to read.
std::string SmallView() {
    const char* model = R"({"format": 1, "classes": [
        {"name": "k", "variables": [{"name": "T", "units": "C"}, "Inlets", {"name": "Q", "units": "kW"}]},
        {"name": "m", "variables": ["A", "B"]}]})";
    Model m;
    std::string error;
    EXPECT_TRUE(LoadModelText(model, "test", m, &error)) << error;
    Case c;
    for (const char* name : {"S1", "S2", "S3"}) {
        CTRef<CTItem> item = CTRef<CTItem>::Make(name, "k");
        m.InvokeMethod(item.Get(), "Constructor", nullptr, nullptr);
        item->GetVariable("T")->SetValue(26.85);
        CTValue* inlets = item->GetVariable("Inlets");
        inlets->SetValue("<empty>");
        inlets->AddSubvalue("a feed with a long name", nullptr, 0);
        inlets->AddSubvalue(2.5, "named", 0);
        c.Add(item.Get(), 0);
    }
    CTRef<CTItem> other = CTRef<CTItem>::Make("U1", "m");
    m.InvokeMethod(other.Get(), "Constructor", nullptr, nullptr);
    other->GetVariable("B")->SetValue(7L, 0);
    c.Add(other.Get(), 0);
    return WriteCaseJson(c, CaseJsonHeader{"case", "c.json", false, "", {}}, kCompactJson);
}

TEST(CaseJsonReadFailureTest, AnAllocationThatFailsAnywhereLeavesNothingBehind) {
    const std::string view = SmallView();
    // The same view with its first item's keys in another order, which the fast path leaves to
    // the full reader.
    std::string reordered = view;
    const std::string nameFirst = R"({"name":"S1","class":"k",)";
    ASSERT_NE(reordered.find(nameFirst), std::string::npos);
    reordered.replace(reordered.find(nameFirst), nameFirst.size(), R"({"class":"k","name":"S1",)");
    for (const std::string* text : {&view, const_cast<const std::string*>(&reordered)}) {
        const long values = CTValue::LiveCount(), items = CTItem::LiveCount();
        long failures = 0;
        for (long allowed = 0;; ++allowed) {
            bool threw = false;
            {
                Case target;
                std::string error;
                g_allocationsLeft = allowed;
                try {
                    EXPECT_TRUE(ReadCaseJsonText(*text, "view.json", target, &error)) << error;
                } catch (const std::bad_alloc&) {
                    threw = true;
                }
                g_allocationsLeft = -1;
                if (!threw) {
                    EXPECT_EQ(target.GetItemCount(), 4);
                }
            }
            EXPECT_EQ(CTValue::LiveCount(), values) << "allocation " << allowed;
            EXPECT_EQ(CTItem::LiveCount(), items) << "allocation " << allowed;
            if (!threw) break;
            ++failures;
        }
        EXPECT_GT(failures, 50);  // the reader did allocate that often, and failed each time
    }
}
}  // namespace

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
