// Shared fixture of the component's tests: an in-process root object, typed calls through the
// library's own driver, case files written to a scratch folder, and the messages the component
// reports. Every test starts with an empty call log and no overrides, and ends with every COM
// object it made released.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "extractor/dispcall.h"
#include "extractor/extrabridge.h"
#include "extractor/simulator.h"
#include "platform/automation/oledispatchdriver.h"
#include "platform/extraction/contract.h"
#include "platform/framework/errormsg.h"
#include "platform/win32/utf8.h"

// A DISPID that neither the component nor the contract knows.
inline constexpr DISPID kUnservedDispid = 9999;

class ComponentTest : public testing::Test {
  protected:
    void SetUp() override {
        m_aliveAtStart = ComObjectsAlive();
        extrabridge::ClearCallLog();
        extrabridge::ClearOverrides();
        m_previousSink = SetMessageSink([this](const FrameworkMessage& m) { messages.push_back(m); });
        m_folder = std::filesystem::temp_directory_path() /
                   ("extractor-test-" + std::to_string(::getpid()) + "-" +
                    testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_folder);
        root = std::make_unique<COleDispatchDriver>(extrabridge::CreateRoot());
    }

    void TearDown() override {
        data.reset();
        root.reset();
        extrabridge::ClearOverrides();
        SetMessageSink(m_previousSink);
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
        EXPECT_EQ(ComObjectsAlive(), m_aliveAtStart) << "a COM object leaked or was released twice";
    }

    // Writes `text` as a case file in the scratch folder and gives its path.
    std::string WriteCase(const std::string& text, const std::string& name = "case.json") {
        std::filesystem::path path = m_folder / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    static std::string Fixture(const char* name) { return std::string(CORVEL_TEST_DATA) + "/" + name; }

    // The set-up call, then the extraction; attaches the data object to `data`.
    bool Extract(const std::string& path) {
        root->InvokeMethod(extraction::kDispSetUp, "C:\\sim\\xeq", path);
        bool ok = root->InvokeMethod<bool>(extraction::kDispExtractAll);
        data =
            std::make_unique<COleDispatchDriver>(root->InvokeMethod<IDispatch*>(extraction::kDispDataObject));
        return ok;
    }

    // A raw call with arguments in the caller's order (reversed here, as COM passes them).
    HRESULT RawInvoke(IDispatch* target, DISPID dispid, WORD flags, std::vector<VARIANT> args,
                      VARIANT* result) {
        std::vector<VARIANT> reversed(args.rbegin(), args.rend());
        DISPPARAMS params{reversed.empty() ? nullptr : reversed.data(), nullptr,
                          static_cast<UINT>(reversed.size()), 0};
        return target->Invoke(dispid, IID_NULL, 0, flags, &params, result, nullptr, nullptr);
    }

    static VARIANT I4(LONG v) {
        VARIANT x;
        VariantInit(&x);
        x.vt = VT_I4;
        x.lVal = v;
        return x;
    }
    static VARIANT R8(double v) {
        VARIANT x;
        VariantInit(&x);
        x.vt = VT_R8;
        x.dblVal = v;
        return x;
    }

    std::vector<FrameworkMessage> messages;
    std::unique_ptr<COleDispatchDriver> root;
    std::unique_ptr<COleDispatchDriver> data;

  private:
    LONG m_aliveAtStart = 0;
    MessageSink m_previousSink;
    std::filesystem::path m_folder;
};
