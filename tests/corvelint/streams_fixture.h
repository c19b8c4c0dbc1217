// The stream readers' fixture: a wrapper whose data driver holds a FakeStreamData, helpers to
// read what the wrapper stored, and a check after every test that the wrapper released every
// string, value and automation object it held.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "corvelint/corvelwrapper.h"
#include "platform/automation/inproc.h"
#include "platform/automation/oledispatchdriver.h"
#include "platform/framework/ctcollection.h"
#include "platform/framework/ctstring.h"
#include "platform/framework/ctvalue.h"
#include "tests/corvelint/flowsheetselection.h"
#include "tests/corvelint/livecounts.h"
#include "tests/corvelint/streams_fakedata.h"
#include "tests/corvelint/wrapper_test_access.h"

using Access = CorvelWrapperTestAccess;

class StreamsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        live.Take();
        w = std::make_unique<CorvelWrapper>();
        fake = new FakeStreamData;  // ours; the driver takes a second reference
        fake->AddRef();
        w->pDataDriver = std::make_unique<COleDispatchDriver>(fake, TRUE);
    }

    void TearDown() override {
        EXPECT_TRUE(fake->faults.empty()) << fake->faults.front();
        w.reset();
        fake->Release();
        selection.Clear();
        live.ExpectUnchanged();
    }

    // Borrowed by the wrapper as a caller's selection list.
    void Select(const std::vector<std::string>& flowsheets) {
        selection.Add(flowsheets);
        w->lstSelectedFlowsheets = &selection.list;
    }

    void PopulateStreams() {
        w->nStreams = static_cast<int32_t>(fake->streams.size());
        Access::PopulateStreamsTolvanTypes(*w);
    }
    void PopulateUtilities() {
        w->nUtilityStreams = static_cast<int32_t>(fake->utilities.size());
        Access::PopulateUtilityStreamsTolvanTypes(*w);
    }
    // The names array as the component hands it over in the BSTR slot of kDispFeedNames or kDispProductNames.
    static const void* InSlot(const std::vector<CString>& names) {
        BSTR slot = nullptr;
        PutStringArrayInBstrSlot(&slot, names.data());
        return slot;
    }

    static std::vector<std::string> Names(const CTList* list) {
        std::vector<std::string> out;
        for (long i = 0; i < list->Length(); ++i)
            out.push_back(static_cast<CTString*>(list->RetrieveIDX(i))->str());
        return out;
    }
    // The text stored under `key`, or "<none>".
    static std::string TextIn(const CTDictionary* dict, const std::string& key) {
        auto* s = static_cast<CTString*>(dict->FindKeyString(key.c_str(), nullptr));
        return s ? s->str() : "<none>";
    }
    // The names and numbers of an object's stored properties, in the order they were stored.
    std::vector<std::pair<std::string, double>> Stored(const std::string& name) const {
        std::vector<std::pair<std::string, double>> out;
        auto* store = static_cast<CTValue*>(w->dictObjectProperties->FindKeyString(name.c_str(), nullptr));
        for (long i = 0; store && i < store->GetSubvalueCount(); ++i) {
            CTValue* sub = store->GetSubvalueByIndex(i);
            out.emplace_back(sub->GetName(), sub->GetAsDouble());
        }
        return out;
    }
    void Store(const std::string& name, const char* property, double number) {
        Access::SetObjectProperty(*w, name.c_str(), &number, property, 0);
    }
    // The texts of a value's sub-values.
    static std::vector<std::string> SubTexts(const CTValue& v) {
        std::vector<std::string> out;
        for (long i = 0; i < v.GetSubvalueCount(); ++i) out.push_back(v.GetSubvalueByIndex(i)->GetAsString());
        return out;
    }

    std::unique_ptr<CorvelWrapper> w;
    FakeStreamData* fake = nullptr;
    FlowsheetSelection selection;
    LiveCounts live;
};
