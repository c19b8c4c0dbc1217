// A small data object for the stream readers' tests: it answers the stream queries of the
// extraction contract (platform/extraction/contract.h) from tables
// the test fills, checks on its side the number and types of the arguments (in COM's reverse
// order) and that out-parameter BSTRs arrive as they must, and records every call.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "platform/automation/inproc.h"
#include "platform/automation/oleauto.h"
#include "platform/automation/unknwn.h"
#include "platform/extraction/contract.h"

// Stands in for the component behind the wrapper's dispatch driver. Invoke records the call first
// and then passes it by DISPID to a handler, which checks the arguments with Expect before it
// touches them and answers from the public tables. Handlers rely on that order: Number and Text
// read the DISPID from the last recorded call, and StreamConditions counts itself among the calls.
// A refused call returns a failing HRESULT; wrong argument shapes, unknown DISPIDs and outputs
// that were not cleared also leave an entry in `faults`.
class FakeStreamData : public DispatchObject {
  public:
    // The tests fill this by position, so the order of the members is part of its use: flow,
    // enthalpy, temperature, pressure, vapour fraction, molecular weight. StreamConditions hands
    // them out in the same order.
    struct Stream {
        std::string name, classText;
        double massFlow = 0, massEnthalpy = 0, temperature = 0, pressure = 0, vapourFraction = 0,
               molecularWeight = 0;
    };
    // UtilityData places these by argument position, not by member order, so a new member also
    // needs a place in its table.
    struct Utility {
        std::string name, mode;
        double coefficient = 0, viscosity = 0, conductivity = 0, density = 0, inlet = 0, inletState = 0,
               outlet = 0, outletState = 0, cost = 0, enthalpyChange = 0, approach = 0;
    };
    struct Call {
        DISPID dispid;
        std::string text;  // the first argument when it is a text, else ""
    };

    std::vector<Stream> streams;     // kDispStreamName (1-based), kDispStreamConditions
    std::vector<Utility> utilities;  // kDispUtilityName (0-based), kDispUtilityData
    // A name without an entry is answered with the missing-value mark and not with an error, so
    // leaving a name out is the way to test a missing number.
    std::map<std::string, double> waterFlow, waterEnthalpy,
        waterWeight;  // kDispMassFlow, kDispMassEnthalpy, kDispMolecularWeight
    std::map<std::string, std::string> inletText, outletText;  // kDispInlets, kDispOutlets
    std::vector<double> fractions;                             // kDispComposition: the array
    // Kept apart from the array so that a test can announce a count without supplying fractions. 0
    // is a real count, hence the negative default.
    int32_t compositionCount = -1;  // kDispComposition: the count (-1: fractions.size())
    // Travels as the call's return value; the HRESULT stays S_OK even when this is 0.
    int32_t compositionStatus = 1;

    std::vector<Call> calls;
    // The fixture's TearDown requires this to be empty, so a badly formed call fails the test even
    // if the wrapper ignores the HRESULT.
    std::vector<std::string> faults;  // argument problems seen on this side

    // Counts refused calls too, since recording comes before any check.
    int CallsOf(DISPID dispid) const {
        int n = 0;
        for (const Call& c : calls) n += c.dispid == dispid;
        return n;
    }

    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* p, VARIANT* result, EXCEPINFO*,
                   UINT*) override {
        // The argument count is tested first because Arg would index outside the array for a call
        // without arguments. The type is tested before bstrVal is read from the union.
        calls.push_back({id, p->cArgs > 0 && Arg(p, 0).vt == VT_BSTR ? Utf8FromBstr(Arg(p, 0).bstrVal) : ""});
        switch (id) {
            case extraction::kDispStreamName:
                return StreamName(p, result);
            case extraction::kDispStreamConditions:
                return StreamConditions(p, result);
            case extraction::kDispUtilityName:
                return UtilityName(p, result);
            case extraction::kDispUtilityData:
                return UtilityData(p, result);
            case extraction::kDispMassFlow:
                return Number(p, result, waterFlow);
            case extraction::kDispMassEnthalpy:
                return Number(p, result, waterEnthalpy);
            case extraction::kDispMolecularWeight:
                return Number(p, result, waterWeight);
            case extraction::kDispInlets:
                return Text(p, result, inletText);
            case extraction::kDispOutlets:
                return Text(p, result, outletText);
            case extraction::kDispComposition:
                return Composition(p, result);
            default:
                // Noted as a fault as well as refused, so a query these tables do not know cannot
                // pass unnoticed.
                faults.push_back("unexpected DISPID " + std::to_string(id));
                return DISP_E_MEMBERNOTFOUND;
        }
    }

  private:
    // COM stores the last argument first: with three arguments, k = 0 is rgvarg[2] and k = 2 is
    // rgvarg[0]. k must be below cArgs, or the unsigned subtraction wraps round.
    static VARIANT& Arg(DISPPARAMS* p, UINT k) { return p->rgvarg[p->cArgs - 1 - k]; }  // k in call order

    // Demands the exact count, no named arguments and the exact type at each position. The count
    // is compared first and `ok` short-circuits the loop, so Arg is not called with a position
    // that does not exist. Handlers must return when this fails, as they go on to read union
    // members by type.
    bool Expect(DISPPARAMS* p, DISPID id, std::initializer_list<VARTYPE> types) {
        bool ok = p->cArgs == types.size() && p->cNamedArgs == 0;
        UINT k = 0;
        for (VARTYPE t : types) ok = ok && Arg(p, k++).vt == t;
        if (!ok) faults.push_back("bad arguments for DISPID " + std::to_string(id));
        return ok;
    }

    // Works for a null slot too, as SysFreeString accepts null. The new string belongs to the
    // caller, who has to free it.
    static void Replace(BSTR* slot, const std::string& text) {
        SysFreeString(*slot);  // an in/out BSTR: the callee frees what it replaces
        *slot = BstrFromUtf8(text);
    }

    // Ownership of the string passes to the caller with the VARIANT. The previous content of
    // `result` is overwritten without being cleared.
    static HRESULT AnswerText(VARIANT* result, const std::string& text) {
        result->vt = VT_BSTR;
        result->bstrVal = BstrFromUtf8(text);
        return S_OK;
    }

    HRESULT StreamName(DISPPARAMS* p, VARIANT* result) {
        if (!Expect(p, extraction::kDispStreamName, {VT_I4})) return DISP_E_TYPEMISMATCH;
        const int32_t i = Arg(p, 0).lVal;
        // Numbers run from 1 to the size: 1 is streams[0], and 0 is refused.
        if (i < 1 || i > static_cast<int32_t>(streams.size())) return DISP_E_BADINDEX;
        return AnswerText(result, streams[i - 1].name);
    }

    HRESULT StreamConditions(DISPPARAMS* p, VARIANT* result) {
        // Four texts and six numbers: the name goes in, and the three texts and the numbers come
        // back through references.
        constexpr VARTYPE s = VT_BSTR | VT_BYREF, r = VT_R8 | VT_BYREF;
        if (!Expect(p, extraction::kDispStreamConditions, {VT_BSTR, s, s, s, r, r, r, r, r, r}))
            return DISP_E_TYPEMISMATCH;
        // Invoke has already recorded this call, so a count of 1 means the first one. Later calls
        // may bring back the texts of the call before, which Replace then frees.
        if (CallsOf(extraction::kDispStreamConditions) == 1 &&
            (*Arg(p, 1).pbstrVal || *Arg(p, 2).pbstrVal || *Arg(p, 3).pbstrVal))
            faults.push_back("text outputs of kDispStreamConditions not empty on the first call");
        const std::string name = Utf8FromBstr(Arg(p, 0).bstrVal);
        const Stream* found = nullptr;
        // Runs through the whole table, so the last of several streams with the same name wins.
        for (const Stream& st : streams) found = st.name == name ? &st : found;
        if (!found) return DISP_E_BADINDEX;
        Replace(Arg(p, 1).pbstrVal, found->classText);
        // Real strings in the two other text outputs, so that a caller who forgets to free them is
        // left with live strings after the test.
        Replace(Arg(p, 2).pbstrVal, "unused-2");
        Replace(Arg(p, 3).pbstrVal, "unused-3");
        const double out[] = {found->massFlow, found->massEnthalpy,   found->temperature,
                              found->pressure, found->vapourFraction, found->molecularWeight};
        // The numbers follow the four texts, at positions 4 to 9.
        for (UINT k = 0; k < 6; ++k) *Arg(p, 4 + k).pdblVal = out[k];
        result->vt = VT_BOOL;
        result->boolVal = VARIANT_TRUE;
        return S_OK;
    }

    HRESULT UtilityName(DISPPARAMS* p, VARIANT* result) {
        if (!Expect(p, extraction::kDispUtilityName, {VT_I4})) return DISP_E_TYPEMISMATCH;
        const int32_t i = Arg(p, 0).lVal;
        // Counted from 0, unlike stream names: with two utilities, 0 and 1 are valid and 2 is
        // refused.
        if (i < 0 || i >= static_cast<int32_t>(utilities.size())) return DISP_E_BADINDEX;
        return AnswerText(result, utilities[i].name);
    }

    HRESULT UtilityData(DISPPARAMS* p, VARIANT* result) {
        constexpr VARTYPE r = VT_R8 | VT_BYREF, l = VT_I4 | VT_BYREF;
        if (!Expect(p, extraction::kDispUtilityData,
                    {VT_BSTR, VT_BSTR | VT_BYREF, r, r, r, r, r, r, r, l, r, r, r, l, r, r, r}))
            return DISP_E_TYPEMISMATCH;
        // Checked at every call, unlike the texts of StreamConditions: the caller has to clear the
        // mode before each utility.
        if (*Arg(p, 1).pbstrVal) faults.push_back("mode of kDispUtilityData not empty before the call");
        const std::string name = Utf8FromBstr(Arg(p, 0).bstrVal);
        const Utility* u = nullptr;
        for (const Utility& each : utilities) u = each.name == name ? &each : u;
        if (!u) return DISP_E_BADINDEX;
        Replace(Arg(p, 1).pbstrVal, u->mode);
        // Argument positions (0-based, call order) and what they carry.
        const std::pair<UINT, double> out[] = {
            {2, u->coefficient},  {3, u->viscosity}, {4, u->conductivity},
            {5, u->density},      {6, u->inlet},     {7, -1.0},
            {8, u->inletState},   {10, u->outlet},   {11, -1.0},
            {12, u->outletState}, {14, u->cost},     {15, u->enthalpyChange},
            {16, u->approach}};
        // Positions 7 and 11 get -1.0, and the integers at 9 and 13 get -1. No member of Utility
        // stands behind these four, so a reader that takes a neighbouring position shows a -1.
        for (const auto& [k, v] : out) *Arg(p, k).pdblVal = v;
        *Arg(p, 9).plVal = -1;
        *Arg(p, 13).plVal = -1;
        result->vt = VT_BOOL;
        result->boolVal = VARIANT_TRUE;
        return S_OK;
    }

    // Serves three queries that differ only in their table. The DISPID for the check comes from
    // the call Invoke has just recorded.
    HRESULT Number(DISPPARAMS* p, VARIANT* result, const std::map<std::string, double>& table) {
        if (!Expect(p, calls.back().dispid, {VT_BSTR})) return DISP_E_TYPEMISMATCH;
        auto it = table.find(Utf8FromBstr(Arg(p, 0).bstrVal));
        result->vt = VT_R8;
        result->dblVal = it == table.end() ? extraction::kMissingValue : it->second;
        return S_OK;
    }

    // A name without an entry still succeeds, with an empty text; there is no error path for an
    // unknown stream.
    HRESULT Text(DISPPARAMS* p, VARIANT* result, const std::map<std::string, std::string>& table) {
        if (!Expect(p, calls.back().dispid, {VT_BSTR})) return DISP_E_TYPEMISMATCH;
        auto it = table.find(Utf8FromBstr(Arg(p, 0).bstrVal));
        return AnswerText(result, it == table.end() ? "" : it->second);
    }

    HRESULT Composition(DISPPARAMS* p, VARIANT* result) {
        if (!Expect(p, extraction::kDispComposition, {VT_BSTR, VT_I4 | VT_BYREF, VT_R8 | VT_BYREF}))
            return DISP_E_TYPEMISMATCH;
        // The count is an in/out argument, so a value left over from an earlier query would arrive
        // here.
        if (*Arg(p, 1).plVal != 0)
            faults.push_back("component count of kDispComposition not 0 before the call");
        *Arg(p, 1).plVal = compositionCount >= 0 ? compositionCount : static_cast<int32_t>(fractions.size());
        PutDoubleArrayInR8Slot(Arg(p, 2).pdblVal, fractions.data());
        result->vt = VT_I4;
        result->lVal = compositionStatus;
        return S_OK;
    }
};
