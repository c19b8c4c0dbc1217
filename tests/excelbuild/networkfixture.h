// Test helpers of the workbook import: network workbooks written with libxlsxwriter, a model
// with the classes the import fills, and readers for what a host sees in the case.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "corvelint/excelbuild/excelbuild.h"
#include "platform/framework/case.h"
#include "platform/framework/ctitem.h"
#include "platform/framework/ctvalue.h"
#include "platform/framework/model.h"
#include "platform/framework/tolvaninterface.h"
#include "platform/spreadsheet/excelcomwrapper.h"

using Cell = std::variant<std::string, double>;

// One exchanger row; a number column left unset stays an empty cell.
struct HxRow {
    // The members stand in the order of the positional initialisers in Heat, Cool and the tests;
    // moving or inserting one shifts every value behind it.
    std::string name, type, cold;
    std::optional<double> coldIn, coldOut;
    std::string coldDestination, hot;
    std::optional<double> hotIn, hotOut;
    std::string hotDestination;
    std::optional<double> duty;
};

// The cells of the network sheet: "A1" "Heat Exchanger", the units of row 2, rows from 3.
class NetworkSheet {
  public:
    NetworkSheet() {
        Set("A1", "Heat Exchanger");
        for (const char* c : {"D2", "F2", "I2", "K2"}) Set(c, "C");
        Set("M2", "kW");
    }
    void Set(const std::string& cell, Cell value) { cells_[cell] = std::move(value); }
    void Clear(const std::string& cell) { cells_.erase(cell); }
    NetworkSheet& Add(const HxRow& r) {
        long row = next_++;
        // An empty text leaves the cell out of the workbook instead of writing an empty string.
        // The column is a single letter, so this reaches no further than Z.
        auto put = [&](char col, const std::string& t) {
            if (!t.empty()) Set(std::string(1, col) + std::to_string(row), t);
        };
        // Only an unset number is skipped; a zero is written, so a duty of 0 differs from a blank
        // duty cell.
        auto num = [&](char col, std::optional<double> v) {
            if (v) Set(std::string(1, col) + std::to_string(row), *v);
        };
        // Columns E and J get nothing here.
        put('A', r.name), put('B', r.type), put('C', r.cold), num('D', r.coldIn), num('F', r.coldOut);
        put('G', r.coldDestination), put('H', r.hot), num('I', r.hotIn), num('K', r.hotOut);
        put('L', r.hotDestination), num('M', r.duty);
        return *this;
    }
    // A heater on cold stream `cold`, the usual shape of a test row.
    NetworkSheet& Heat(const std::string& name, const std::string& cold, double in, double out, double duty,
                       const std::string& destination = "") {
        // The hot side gets a stream name but no temperatures. As the first row, Heat("E1", "W",
        // 20, 60, 100, "E2") fills A3 E1, B3 heater, C3 W, D3 20, F3 60, G3 E2, H3 LP Steam and M3
        // 100.
        return Add({name, "heater", cold, in, out, destination, "LP Steam", {}, {}, "", duty});
    }
    NetworkSheet& Cool(const std::string& name, const std::string& hot, double in, double out, double duty,
                       const std::string& destination = "") {
        return Add({name, "cooler", "CW", {}, {}, "", hot, in, out, destination, duty});
    }
    // The row the next Add will fill, for a test that addresses that row's cells through Set or
    // Clear.
    long NextRow() const { return next_; }
    void SkipRow() { ++next_; }

    // Returns false when the workbook can't be created or saved.
    bool Write(const std::string& path) const {
        lxw_workbook* wb = workbook_new(path.c_str());
        if (!wb) return false;
        lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
        // The map sorts addresses as text, so A10 comes before A2. The workbook is opened without
        // constant-memory mode, which is why its rows may be written in any order.
        for (const auto& [cell, value] : cells_) {
            // Both conversions count from zero: D2 becomes row 1, column 3.
            lxw_row_t row = lxw_name_to_row(cell.c_str());
            lxw_col_t col = lxw_name_to_col(cell.c_str());
            if (const auto* t = std::get_if<std::string>(&value))
                worksheet_write_string(ws, row, col, t->c_str(), nullptr);
            else
                worksheet_write_number(ws, row, col, std::get<double>(value), nullptr);
        }
        // Closing is what writes the file, and it also frees the workbook, so neither wb nor ws
        // may be used afterwards.
        return workbook_close(wb) == LXW_NO_ERROR;
    }

  private:
    std::map<std::string, Cell> cells_;
    long next_ = 3;
};

// The classes and variables that the import writes.
inline void AddNetworkClasses(Model& model) {
    const std::vector<ModelVariable> exchanger = {
        {"MySubFlowsheet", ""},  {"Duty", "kJ*s^-1"},   {"TubeSideFeed", ""},
        {"TubeSideProduct", ""}, {"ShellSideFeed", ""}, {"ShellSideProduct", ""},
        {"Inlets", ""},          {"Outlets", ""},       {"PropertyTable", ""}};
    for (const char* c : {"htHeatExchanger", "htHeater", "htCooler"}) model.AddClass({c, exchanger});
    model.AddClass({"ppMaterialStream",
                    {{"MySubFlowsheet", ""},
                     {"Temperature", "C"},
                     {"Inlets", ""},
                     {"Outlets", ""},
                     {"MolarEnthalpy", "kJ*kgmole^-1"},
                     {"HeatFlow", "kJ*s^-1"},
                     {"CompMolarFraction", ""},
                     {"BriscaName", ""}}});
    model.AddClass({"ppMixer", {{"MySubFlowsheet", ""}, {"Inlets", ""}, {"Outlets", ""}}});
    model.AddClass({"ppTee", {{"MySubFlowsheet", ""}, {"Inlets", ""}, {"Outlets", ""}, {"Splits", ""}}});
    model.AddClass({"ppFeedOrProductBlock", {{"MySubFlowsheet", ""}, {"Inlets", ""}, {"Outlets", ""}}});
}

// The seam the importer grants its tests.
class ExcelBuildTestAccess {
  public:
    static double TotalDuty(const ExcelBuild& b) { return b.dTotalDuty; }
    // The wrapper held so far is deleted first, so w must be a different object; passing the held
    // one would store a dangling pointer.
    static void ReplaceWrapper(ExcelBuild& b, ExcelWrapper* w) {
        delete b.pExcelWrapper;
        b.pExcelWrapper = w;
    }
    static long StreamCount(const ExcelBuild& b) { return static_cast<long>(b.m_streamsMade); }
    static int FindsStream(CTItem* item, const char* name) {
        return ExcelBuild::itFindsStreamItem(item, const_cast<char*>(name));
    }
};

// GoogleTest builds a new fixture for each test, so folder, model, case, host and importer start
// fresh. Several Import calls within one test share the same case.
class NetworkTest : public ::testing::Test {
  protected:
    // The process id keeps test programs running side by side apart, and the counter separates the
    // tests within one process.
    NetworkTest()
        : folder_(std::filesystem::temp_directory_path() /
                  ("corvel-excelbuild-" + std::to_string(::getpid()) + "-" + std::to_string(next_++))),
          case_(&model_),
          host_(&case_) {
        std::filesystem::create_directories(folder_);
        AddNetworkClasses(model_);
        // The host is published through a static setter, so it has to be in place before a test
        // calls Import.
        TolvanInterface::_set_ppiLatest(&host_);
    }
    ~NetworkTest() override {
        // The body runs before the members are destroyed, so the pointer is withdrawn while host_
        // still exists.
        TolvanInterface::_set_ppiLatest(nullptr);
        std::error_code ignored;
        // The error_code overload reports a failed removal without throwing; an exception leaving
        // a destructor would end the test program.
        std::filesystem::remove_all(folder_, ignored);
    }

    std::string File(const std::string& name) const { return (folder_ / name).string(); }

    // Writes the sheet, opens it and imports it; the case when the import answered one.
    Case* Import(const NetworkSheet& sheet) {
        // Each import writes a new file, network0.xlsx, then network1.xlsx, so a loop never
        // overwrites a workbook opened earlier.
        std::string path = File("network" + std::to_string(files_++) + ".xlsx");
        EXPECT_TRUE(sheet.Write(path));
        // EXPECT is used because ASSERT returns without a value and can't stand in a function that
        // returns a pointer. The import is therefore tried even after a failed write or open.
        EXPECT_EQ(importer_->OpenExcelFile(path.c_str()), 2);
        // The known text lets a test tell whether the import wrote a message of its own.
        std::snprintf(text_, sizeof text_, "unchanged");
        return importer_->ReadExcelCase(nullptr, nullptr, text_);
    }

    CTItem* Item(const std::string& name) const { return case_.FindByName(name.c_str()); }
    CTValue* Var(const std::string& item, const char* var) const {
        CTItem* i = Item(item);
        return i ? i->FollowPath(var, 1, 0) : nullptr;
    }
    std::string Text(const std::string& item, const char* var) const {
        CTValue* v = Var(item, var);
        return v ? v->GetAsString() : "<no variable>";
    }
    // A missing variable gives a value no test expects, so the comparison fails instead of a null
    // pointer being followed.
    double Number(const std::string& item, const char* var) const {
        CTValue* v = Var(item, var);
        return v ? v->GetAsDouble() : -1e300;
    }
    // The sub-values of a variable, as texts.
    std::vector<std::string> Entries(const std::string& item, const char* var) const {
        // A missing item or variable gives an empty list, the same as a variable without
        // sub-values; comparing with an empty list can't tell them apart.
        std::vector<std::string> out;
        if (CTValue* v = Var(item, var))
            for (long i = 0; i < v->ValueCount(); ++i) out.push_back(v->GetSubvalueByIndex(i)->GetAsString());
        return out;
    }
    std::vector<double> Numbers(const std::string& item, const char* var) const {
        std::vector<double> out;
        if (CTValue* v = Var(item, var))
            for (long i = 0; i < v->ValueCount(); ++i) out.push_back(v->GetSubvalueByIndex(i)->GetAsDouble());
        return out;
    }
    // The exchanger's property table values under its inlet stream: "prpTemperature" or
    // "prpMassEnthalpy".
    std::vector<double> Table(const std::string& exchanger, const std::string& inlet,
                              const char* what) const {
        // A missing step on the way down, from table to inlet stream to property, ends in an empty
        // list.
        std::vector<double> out;
        CTValue* t = Var(exchanger, "PropertyTable");
        CTValue* e = t ? t->GetSubvalueByName(inlet.c_str()) : nullptr;
        CTValue* v = e ? e->GetSubvalueByName(what) : nullptr;
        if (v)
            for (long i = 0; i < v->ValueCount(); ++i) out.push_back(v->GetSubvalueByIndex(i)->GetAsDouble());
        return out;
    }
    double Heat(const std::string& stream) const { return Number(stream, "HeatFlow"); }
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (long i = 0; i < case_.GetItemCount(); ++i) out.push_back(case_.GetItemByIndex(i)->_get_szName());
        return out;
    }
    // The names that more than one item of the case has.
    std::vector<std::string> SharedNames() const {
        // A name is listed once for each repeat: three items of one name give it twice.
        std::vector<std::string> out;
        std::set<std::string> seen;
        for (const std::string& n : Names())
            if (!seen.insert(n).second) out.push_back(n);
        return out;
    }
    std::vector<std::string> NamesOfClass(const char* cls) const {
        // The names keep the case's item order, so comparing whole lists checks that order too.
        std::vector<std::string> out;
        for (long i = 0; i < case_.GetItemCount(); ++i)
            if (std::string(case_.GetItemByIndex(i)->_get_szClassName()) == cls)
                out.push_back(case_.GetItemByIndex(i)->_get_szName());
        return out;
    }

    static inline int next_ = 0;
    int files_ = 0;
    std::filesystem::path folder_;
    // Members are built in this order and destroyed in reverse: the case takes the model's address
    // and the host the case's, so each must outlive the next.
    Model model_;
    Case case_;
    TolvanInterface host_;
    std::unique_ptr<ExcelBuild> importer_ = std::make_unique<ExcelBuild>();
    char text_[256] = {};
};

using Strings = std::vector<std::string>;
using Doubles = std::vector<double>;
