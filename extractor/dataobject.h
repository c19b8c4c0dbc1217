// The data object: the automation object that answers the queries on an extracted case.
//
// It shares the loaded CaseData and owns the arrays it hands out by address (the CString arrays
// of feed and product names); those, and the composition arrays of the case, stay valid until
// the data object is released. Each query is a method; the handlers live in one file per
// concern (streamqueries.cpp, feedproductqueries.cpp, utilityqueries.cpp, unitqueries.cpp, mixingqueries.cpp)
// and are collected into one table here. A data object made before any successful extraction serves an empty
// case: every count is 0.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "extractor/casedata.h"
#include "extractor/curvemaker.h"
#include "extractor/dispatchtable.h"
#include "platform/automation/unknwn.h"
#include "platform/win32/cstring.h"

namespace extrabridge {

class DataObject;
using DataTable = DispatchTable<const DataObject>;

class DataObject final : public DispatchObject {
  public:
    // A new object with one reference, the caller's. Null `data` serves the empty case.
    static DataObject* Create(std::shared_ptr<const CaseData> data);

    HRESULT Invoke(DISPID dispid, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* excepInfo, UINT* argErr) override;

    const CaseData& Case() const { return *m_data; }
    // The stream and the unit that a call names in its first argument (a text), or null. The
    // library asks for one object's values several times in a row, so the last name asked is
    // remembered with its answer (the case never changes under a data object).
    const StreamData* StreamNamed(const DispCall& call) const;
    const UnitData* UnitNamed(const DispCall& call) const;
    const std::vector<CString>& FeedNames() const { return m_feedNames; }
    const std::vector<CString>& ProductNames() const { return m_productNames; }
    // The arrays of the last curve answered, handed out by address (curvequeries.cpp).
    CurveArrays& CurveBuffer() const { return m_curve; }
    // The mole fractions of the last mix (kDispMixByName and kDispMixFromConditions), handed out by address:
    // valid until the next mixing call or the object's release.
    std::vector<double>& MixedComposition() const { return m_mixedComposition; }

  private:
    explicit DataObject(std::shared_ptr<const CaseData> data);
    ~DataObject() override = default;

    std::shared_ptr<const CaseData> m_data;
    std::vector<CString> m_feedNames;
    std::vector<CString> m_productNames;
    mutable CurveArrays m_curve;
    mutable std::vector<double> m_mixedComposition;
    // The last name asked (as the call gave it) and its answer. A new name is first compared
    // with the object after the last one found, in the case's list: the library walks the
    // objects in the case's order, and the next one lies beside the last in memory, where a
    // hashed lookup in a large case is a cache miss. Names are unique in their list.
    template <class T>
    struct LastNamed {
        template <class Find>
        const T* Get(BSTR text, const std::vector<T>& all, Find find) {
            const std::u16string_view given(text ? text : u"", SysStringLen(text));
            if (asked && name == given) return found;
            const std::string wanted = Utf8FromBstr(text);
            found = next < all.size() && all[next].name == wanted ? &all[next] : find(wanted);
            if (found) next = static_cast<size_t>(found - all.data()) + 1;
            name.assign(given);
            asked = true;
            return found;
        }
        bool asked = false;
        std::u16string name;
        const T* found = nullptr;
        size_t next = 0;  // the position after the last object found
    };
    mutable LastNamed<StreamData> m_lastStream;
    mutable LastNamed<UnitData> m_lastUnit;
};

// The handlers of each concern, added to the data object's table.
void AddStreamQueries(DataTable& table);
void AddFeedProductQueries(DataTable& table);
void AddUtilityQueries(DataTable& table);
void AddUnitQueries(DataTable& table);
void AddCurveQueries(DataTable& table);  // curvequeries.cpp
void AddMixingQueries(DataTable& table);
void AddColumnQueries(DataTable& table);  // columnqueries.cpp

// A count or index of the case as the I4 the queries answer.
inline LONG CountAsI4(size_t count) {
    return count > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<LONG>(count);
}

// Answers the count of a list of the case.
template <class List>
HRESULT AnswerCount(const List& items, const DispCall& call) {
    call.ReturnI4(CountAsI4(items.size()));
    return S_OK;
}

// Answers the name of the list entry that the call's first argument indexes, counting from
// `base` (the component counts streams from 1, units and utilities from 0).
template <class List>
HRESULT AnswerNameAt(const List& items, LONG base, const DispCall& call) {
    LONG index = call.I4(0);
    if (index < base || static_cast<size_t>(index - base) >= items.size()) return DISP_E_BADINDEX;
    call.ReturnText(items[static_cast<size_t>(index - base)].name);
    return S_OK;
}

}  // namespace extrabridge
