// What the property-table tests share: readers of a table's nodes, and a wrapper whose data
// driver is the in-process component serving a case file, so that every call the table readers
// make is in the component's call log and a test can override any DISPID's answer. After every
// test the wrapper has released every string, value and automation object it held.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "corvelint/corvelwrapper.h"
#include "extractor/calllog.h"
#include "extractor/extrabridge.h"
#include "platform/automation/com.h"
#include "platform/automation/oledispatchdriver.h"
#include "platform/framework/ctcollection.h"
#include "platform/framework/ctstring.h"
#include "platform/framework/ctvalue.h"
#include "tests/corvelint/livecounts.h"
#include "tests/corvelint/wrapper_test_access.h"

using Numbers = std::vector<double>;

inline std::vector<std::string> ChildNames(const CTValue* v) {
    std::vector<std::string> out;
    for (long i = 0; v && i < v->GetSubvalueCount(); ++i) out.push_back(v->GetSubvalueByIndex(i)->GetName());
    return out;
}

// The numbers below a node reached by a path of names ("VapourPhase/prpViscosity").
inline Numbers At(const CTValue* table, const std::string& path) {
    const CTValue* node = table;
    for (size_t from = 0; node;) {
        const size_t slash = path.find('/', from);
        node = node->GetSubvalueByName(
            path.substr(from, slash == std::string::npos ? slash : slash - from).c_str());
        if (slash == std::string::npos) break;
        from = slash + 1;
    }
    Numbers out;
    for (long i = 0; node && i < node->GetSubvalueCount(); ++i)
        out.push_back(node->GetSubvalueByIndex(i)->GetAsDouble());
    return out;
}

inline void ExpectNear(const Numbers& got, const Numbers& want, const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-9 * (1 + std::fabs(want[i]))) << what << " point " << i;
}

class ComponentTableTest : public testing::Test {
  protected:
    using Access = CorvelWrapperTestAccess;

    void SetUp() override {
        live.Take();
        extrabridge::ClearCallLog();
        extrabridge::ClearOverrides();
        folder = std::filesystem::temp_directory_path() /
                 ("corvelint-tables-" + std::to_string(::getpid()) + "-" +
                  testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        w = std::make_unique<CorvelWrapper>();
    }

    void TearDown() override {
        value.RemoveAllSubvalues();
        w.reset();
        root.reset();
        extrabridge::ClearOverrides();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
        live.ExpectUnchanged();
    }

    // Extracts `caseText` with the component and hands its data object to the wrapper.
    void Load(const std::string& caseText) {
        const std::string path = (folder / "case.json").string();
        std::ofstream(path, std::ios::binary) << caseText;
        root = std::make_unique<COleDispatchDriver>(extrabridge::CreateRoot());
        root->InvokeMethod(extraction::kDispSetUp, "", path);
        ASSERT_TRUE(root->InvokeMethod<bool>(extraction::kDispExtractAll)) << "the case file does not load";
        w->pDataDriver =
            std::make_unique<COleDispatchDriver>(root->InvokeMethod<IDispatch*>(extraction::kDispDataObject));
        extrabridge::ClearCallLog();
    }

    void Store(const char* name, const char* property, double number) {
        Access::SetObjectProperty(*w, name, &number, property, 0);
    }
    // The last stored number of that name, or NaN.
    double Stored(const char* name, const char* property) const {
        const CTValue* v = Access::FindStoredProperty(*w, name, property);
        return v ? v->GetAsDouble() : std::nan("");
    }
    // How many numbers of that name an object has stored.
    size_t StoredCount(const char* name, const char* property) const {
        auto* store = static_cast<CTValue*>(w->dictObjectProperties->FindKeyString(name, nullptr));
        size_t count = 0;
        for (long i = 0; store && i < store->GetSubvalueCount(); ++i)
            count += std::string(store->GetSubvalueByIndex(i)->GetName()) == property;
        return count;
    }

    const CTValue* Table(const char* name) const { return value.GetSubvalueByName(name); }

    std::unique_ptr<CorvelWrapper> w;
    std::unique_ptr<COleDispatchDriver> root;
    CTValue value;

  private:
    std::filesystem::path folder;
    LiveCounts live;
};
