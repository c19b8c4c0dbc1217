// The wrapper's life: construction, its lookup tables and their release, the walk over the
// extracted objects, and the dispatch of attribute queries by object type.

#include "corvelint/corvelwrapper.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/automation/inproc.h"
#include "platform/automation/oledispatchdriver.h"
#include "platform/extraction/contract.h"
#include "platform/framework/ctcollection.h"
#include "platform/framework/ctref.h"
#include "platform/framework/ctstring.h"
#include "platform/framework/ctvalue.h"
#include "platform/framework/errormsg.h"
#include "platform/win32/utf8.h"

namespace {
using namespace extraction;

// Counts from the component become range lengths in GetNextObject, where a negative one would
// shift the ranges after it.
int32_t NotNegative(int32_t n) {
    return n < 0 ? 0 : n;
}
}  // namespace

CorvelWrapper::CorvelWrapper()
    : nCurrentIndex(0),
      nFeeds(0),
      nProducts(0),
      nStreams(0),
      nUtilityStreams(0),
      nUnitOps(0),
      nNewObjects(0),
      nMultiSectionColumns(0),
      pdPropertyVector(nullptr),
      szSearchPath(nullptr) {
    CreateTolvanTypes();
}

CorvelWrapper::~CorvelWrapper() {
    // The component is closed first, while the tables still exist; the buffers and tables follow.
    EndExtraction();
    std::free(pdPropertyVector);
    std::free(szSearchPath);
    DestroyTolvanTypes();
}

void CorvelWrapper::EndExtraction() {
    // A second call finds no root driver and closes nothing, so BeginExtraction and the destructor
    // may both come here.
    if (pRootDriver && pRootDriver->m_lpDispatch) {
        // The component's close call. It runs from the destructor, which must not throw: a
        // failing close is dropped, the interface is released all the same.
        try {
            pRootDriver->InvokeMethod<void>(kDispCloseExtraction);
        } catch (...) {
        }
    }
    // Reset only after the close call, which needs the root driver.
    pRootDriver.reset();
    pDataDriver.reset();
}

// Makes a used wrapper ready for another extraction: the old one is closed, the tables are
// replaced by empty ones and the counters return to zero. The search path is kept.
void CorvelWrapper::BeginExtraction() {
    if (!pRootDriver && !pDataDriver) return;  // the first start: the tables are still empty
    EndExtraction();
    DestroyTolvanTypes();
    CreateTolvanTypes();
    nCurrentIndex = nFeeds = nProducts = nStreams = nUtilityStreams = nUnitOps = 0;
    nNewObjects = nMultiSectionColumns = 0;
    std::free(pdPropertyVector);
    pdPropertyVector = nullptr;
    m_columnSections.Clear();
}

void CorvelWrapper::CreateTolvanTypes() {
    lstFeedObjects = new CTList;
    lstProductObjects = new CTList;
    lstProcessStreams = new CTList;
    lstUtilityStreams = new CTList;
    lstNewObjects = new CTList;
    lstSelectedFlowsheets = new CTList;
    // The selection starts as an empty list, which selects every flowsheet. This second pointer
    // remembers which list belongs to the wrapper once SetSelectedFlowsheets has replaced the
    // first.
    m_lstOwnSelection = lstSelectedFlowsheets;
    // The loop goes over the addresses of the members, so each one receives its own dictionary. A
    // dictionary added here also needs a place in one of the two release loops of
    // DestroyTolvanTypes, chosen by what it stores.
    for (CTDictionary** d : {&dictUnitOpTypes, &dictStreamTypes, &dictNewObjectTypes, &dictParents,
                             &dictInlets, &dictOutlets, &dictEnergyStreams, &dictStageIndexes, &dictTubeFeeds,
                             &dictTubeProducts, &dictShellFeeds, &dictShellProducts, &dictHxModes,
                             &dictPhases, &dictPumpAroundIDs, &dictObjectProperties, &dictUtilityNames})
        *d = new CTDictionary(256);
}

void CorvelWrapper::DestroyTolvanTypes() {
    for (CTList* l :
         {lstFeedObjects, lstProductObjects, lstProcessStreams, lstUtilityStreams, lstNewObjects}) {
        // The elements are released before their container is deleted, since the container holds
        // them as untyped pointers.
        l->DestroyAll(itReleaseString);
        delete l;
    }
    for (CTDictionary* d :
         {dictUnitOpTypes, dictStreamTypes, dictNewObjectTypes, dictParents, dictInlets, dictOutlets,
          dictEnergyStreams, dictTubeFeeds, dictTubeProducts, dictShellFeeds, dictShellProducts, dictHxModes,
          dictPhases, dictPumpAroundIDs, dictUtilityNames}) {
        d->DestroyAll(itReleaseString);
        delete d;
    }
    // These two hold CTValue elements, the others CTString. The callback casts the untyped
    // pointer, so a dictionary in the wrong loop would be released as the wrong type.
    for (CTDictionary* d : {dictStageIndexes, dictObjectProperties}) {
        d->DestroyAll(itReleaseValue);
        delete d;
    }
    // Only the list made here is deleted; a caller's selection list is borrowed.
    delete m_lstOwnSelection;
    // A selection set earlier is forgotten here, so after a restart through BeginExtraction it has
    // to be set again.
    m_lstOwnSelection = lstSelectedFlowsheets = nullptr;
    m_newNames.Clear();
    m_columnSections.Clear();
    // The remembered pointer refers to a string just released. A later string could get the same
    // address with another type, and GetAttribute would then pick the old getter.
    m_lastType = nullptr;
    m_energyStreamsOf.Clear();
}

void CorvelWrapper::SetSelectedFlowsheets(CTList* selection) {
    // Only the pointer is stored: the caller keeps ownership and must keep the list alive while
    // the wrapper uses it. Null selects every flowsheet.
    lstSelectedFlowsheets = selection;
}

void CorvelWrapper::itReleaseString(void* element, void*) {
    // Called by DestroyAll for each element; null entries are skipped.
    if (element) static_cast<CTString*>(element)->Release();
}

void CorvelWrapper::itReleaseValue(void* element, void*) {
    if (element) static_cast<CTValue*>(element)->Release();
}

int CorvelWrapper::cndMatchString(void* element, void* key) {
    // Returns 1 for a match and 0 otherwise. The element is a CTString but the key is a plain C
    // string, and a null on either side matches nothing.
    if (!element || !key) return 0;
    return static_cast<CTString*>(element)->StrCmp2(static_cast<const char*>(key)) == 0 ? 1 : 0;
}

// ---- Walk ----------------------------------------------------------------------------------

short CorvelWrapper::GetFirstObject(char* name) {
    if (!pDataDriver) {  // never started, or the start failed before the data object came
        if (name) *name = '\0';
        return 0;
    }
    nStreams = NotNegative(pDataDriver->InvokeMethod<int32_t>(kDispStreamCount));
    // Without process streams the walk ends before units, feeds or products are asked for, and the
    // name buffer is left as it was.
    if (nStreams == 0) return 0;
    PopulateStreamsTolvanTypes();
    nUtilityStreams = NotNegative(pDataDriver->InvokeMethod<int32_t>(kDispUtilityCount));
    if (nUtilityStreams != 0) PopulateUtilityStreamsTolvanTypes();
    // GetNextObject increments before it looks, so the first object has index 1.
    nCurrentIndex = 0;
    // The component writes the address of its own array of names into the slot; the array
    // stays the component's, so the slot is never freed as a BSTR.
    BSTR feedSlot = nullptr;
    nFeeds = NotNegative(pDataDriver->InvokeMethod<int32_t>(kDispFeedNames, &feedSlot));
    if (!GetStringArrayFromBstrSlot(feedSlot)) nFeeds = 0;  // a count without names lists nothing
    PopulateFeedStreamTolvanTypes(GetStringArrayFromBstrSlot(feedSlot));
    BSTR productSlot = nullptr;
    nProducts = NotNegative(pDataDriver->InvokeMethod<int32_t>(kDispProductNames, &productSlot));
    if (!GetStringArrayFromBstrSlot(productSlot)) nProducts = 0;
    // As with the feeds, the count is set to zero first when the names are absent, so the call
    // never gets a positive count with a null array.
    PopulateProductStreamTolvanTypes(GetStringArrayFromBstrSlot(productSlot));
    nUnitOps = NotNegative(pDataDriver->InvokeMethod<int32_t>(kDispUnitOpCount));
    // The generated objects start at none. GetNextObject reads this count afresh at each call, so
    // objects added during the walk are visited at its end.
    nNewObjects = 0;
    nMultiSectionColumns = 0;
    // All counts must be in place by now, because the ranges are computed from them.
    return GetNextObject(name);
}

short CorvelWrapper::GetNextObject(char* name) {
    const int64_t i = ++nCurrentIndex;
    // Each bound is the last index of its range, in the order units, feeds, products, process
    // streams, utility streams, generated objects. With 2 units, 1 feed, 1 product, 3 streams and
    // 1 utility the bounds are 2, 3, 4, 7 and 8: index 5 is the first stream and 9 the first
    // generated object. The sums are 64-bit so that large counts cannot overflow.
    const int64_t u = nUnitOps, f = u + nFeeds, p = f + nProducts, s = p + nStreams, w = s + nUtilityStreams;
    if (i > w + nNewObjects) return 0;
    const int k = static_cast<int>(i);
    if (i <= u)
        GetUnitOpObject(k, name);
    else if (i <= f)
        GetFeedObject(k, name);
    else if (i <= p)
        GetProductObject(k, name);
    else if (i <= s)
        GetStreamObject(k, name);
    else if (i <= w)
        GetUtilityStreamObject(k, name);
    else
        GetNewObject(k, name);
    return 1;
}

namespace {
void CopyListEntry(CTList* list, int64_t entry, char* name) {
    // An index without an entry, as when a count exceeds the names stored, gives an empty name
    // instead of a read outside the list. The buffer must hold kNameBufferSize bytes.
    CTString* s = entry >= 0 && entry < list->Length()
                      ? static_cast<CTString*>(list->RetrieveIDX(static_cast<long>(entry)))
                      : nullptr;
    CopyBounded(name, kNameBufferSize, s ? s->GetString() : "");
}
}  // namespace

void CorvelWrapper::GetFeedObject(int i, char* name) {
    // Turns the walk index, which starts at 1, into a list position, which starts at 0: with 2
    // units, index 3 is entry 0.
    CopyListEntry(lstFeedObjects, int64_t{i} - nUnitOps - 1, name);
}

void CorvelWrapper::GetProductObject(int i, char* name) {
    CopyListEntry(lstProductObjects, int64_t{i} - nUnitOps - nFeeds - 1, name);
}

void CorvelWrapper::GetStreamObject(int i, char* name) {
    // With 2 units, 1 feed and 1 product, index 5 becomes 5 - 2 - 1 - 1 - 1 = 0, the first stream.
    CopyListEntry(lstProcessStreams, int64_t{i} - nUnitOps - nFeeds - nProducts - 1, name);
}

void CorvelWrapper::GetUtilityStreamObject(int i, char* name) {
    CopyListEntry(lstUtilityStreams, int64_t{i} - nUnitOps - nFeeds - nProducts - nStreams - 1, name);
}

void CorvelWrapper::GetNewObject(int i, char* name) {
    // Generated objects follow all the counted ranges, so a count changed in mid-walk would make
    // this point at another entry.
    CopyListEntry(lstNewObjects, int64_t{i} - nUnitOps - nFeeds - nProducts - nStreams - nUtilityStreams - 1,
                  name);
}

namespace {
void AppendName(CTList* list, const char* name) {
    // A null name is stored as an empty string rather than left out, so the later names keep the
    // positions that the walk index expects.
    list->Add(CTRef<CTString>::Make(name ? name : "").Hand());
}
}  // namespace

void CorvelWrapper::PopulateFeedObjectsList(const char* name) {
    AppendName(lstFeedObjects, name);
}
void CorvelWrapper::PopulateProductObjectsList(const char* name) {
    AppendName(lstProductObjects, name);
}
void CorvelWrapper::PopulateStreamsList(const char* name) {
    AppendName(lstProcessStreams, name);
}
void CorvelWrapper::PopulateUtilityStreamsList(const char* name) {
    AppendName(lstUtilityStreams, name);
}

bool CorvelWrapper::IsThisFlowSheetSelected(char* flowsheet) {
    // No list, an empty list and an object without a parent flowsheet all count as selected.
    if (!lstSelectedFlowsheets || lstSelectedFlowsheets->Length() == 0 || !flowsheet || !*flowsheet)
        return true;
    for (long k = 0; k < lstSelectedFlowsheets->Length(); ++k) {
        auto* entry = static_cast<CTString*>(lstSelectedFlowsheets->RetrieveIDX(k));
        // A substring test, not equality: the flowsheet "AREA1" is also accepted by the entry
        // "PLANT.AREA1".
        if (entry && entry->ContainsSubString(flowsheet, nullptr, 0)) return true;
    }
    return false;
}

bool CorvelWrapper::IsObjectSelected(const char* name) {
    // A null name is treated as empty, has no parent and therefore counts as selected.
    std::string parent = GetParentName(name ? name : "");
    return IsThisFlowSheetSelected(parent.data());
}

std::string CorvelWrapper::GetParentName(const std::string& name) {
    if (size_t at = name.rfind('@'); at != std::string::npos) return name.substr(at + 1);
    if (size_t dot = name.rfind('.'); dot != std::string::npos) return name.substr(0, dot);
    return {};
}

short CorvelWrapper::CategoryOfCurrentObject() const {
    // The category follows from the walk position alone, not from a name, so it holds only for the
    // object the walk is on. Feeds, products, process and utility streams share one category.
    const int64_t u = nUnitOps, w = u + nFeeds + nProducts + nStreams + nUtilityStreams;
    if (nCurrentIndex <= u) return kUnitOpCategory;
    if (nCurrentIndex <= w) return kStreamCategory;
    return kGeneratedCategory;
}

CTDictionary* CorvelWrapper::TypeDictionaryOf(short category) const {
    switch (category) {
        case kStreamCategory:
            return dictStreamTypes;
        case kUnitOpCategory:
            return dictUnitOpTypes;
        case kGeneratedCategory:
            return dictNewObjectTypes;
        default:
            // GetAttribute takes this null as "no such object" and returns 0.
            return nullptr;
    }
}

// ---- Attribute dispatch -------------------------------------------------------------------

short CorvelWrapper::GetObjectType(const char* name, char* type, short* category) {
    short c = CategoryOfCurrentObject();
    if (category) *category = c;
    // The category picks the dictionary, so a stream and a unit of the same name can each have
    // their own type.
    return CopyStoredText(TypeDictionaryOf(c), name, type);
}

namespace {
// The getter of an object type.
enum class Getter {
    Feed,
    Product,
    Material,
    Utility,
    PureWater,
    Energy,
    Column,
    ColumnBlock,
    ColumnStream,
    VirtualMixer,
    VirtualStream,
    Unit
};

// Compares the stored type text with the types that have a getter of their own. The rest, unknown
// types included, falls through to the general unit getter.
Getter GetterOf(const CTString& t) {
    if (t == "FEED") return Getter::Feed;
    if (t == "PRODUCT") return Getter::Product;
    if (t == "MATERIALSTREAM") return Getter::Material;
    if (t == "UTILITYSTREAM") return Getter::Utility;
    if (t == "PUREWATER") return Getter::PureWater;
    if (t == "HEATSTREAM" || t == "WORKSTREAM") return Getter::Energy;
    if (t == "DISTILL") return Getter::Column;
    if (t == "CONDENSER" || t == "REBOILER" || t == "PUMPAROUND" || t == "DECANTER")
        return Getter::ColumnBlock;
    if (t == "COLSTREAM") return Getter::ColumnStream;
    if (t == "VIRTUALMIXER") return Getter::VirtualMixer;
    if (t == "VIRTUALSTREAM") return Getter::VirtualStream;
    return Getter::Unit;
}
}  // namespace

short CorvelWrapper::GetAttribute(const char* name, const char* attribute, short category, CTValue* value) {
    CTDictionary* dict = TypeDictionaryOf(category);
    // Unlike GetObjectType, this goes by the category the caller passes, so it does not depend on
    // the walk position. An unknown category, a null name or an object without a stored type
    // returns 0.
    CTString* type = dict && name ? static_cast<CTString*>(dict->FindKeyString(name, nullptr)) : nullptr;
    if (!type) return 0;
    // An object's attributes are asked one after another: its type text is read once. The
    // stored type texts live, unchanged, until the tables are destroyed, which forgets this.
    if (type != m_lastType) {
        // The test compares pointers, not texts, so repeated queries for one object skip the
        // string comparisons. The getter is kept as an int because the enum is local to this
        // source file.
        m_lastType = type;
        m_lastGetter = static_cast<int>(GetterOf(*type));
    }
    switch (static_cast<Getter>(m_lastGetter)) {
        case Getter::Feed:
            return GetFeedAttribute(name, attribute, value);
        case Getter::Product:
            return GetProductAttribute(name, attribute, value);
        case Getter::Material:
            return GetMaterialStreamAttribute(name, attribute, value);
        case Getter::Utility:
            return GetUtilityStreamAttribute(name, attribute, value);
        case Getter::PureWater:
            return GetPureWaterStreamAttribute(name, attribute, value);
        case Getter::Energy:
            return GetEnergyStreamAttribute(name, attribute, value);
        case Getter::Column:
            return GetStagedUnitOperationAttribute(name, attribute, value);
        case Getter::ColumnBlock:
            return GetNewUnitOperationAttribute(name, attribute, value);
        case Getter::ColumnStream:
            return GetNewStreamAttribute(name, attribute, value);
        case Getter::VirtualMixer:
            return GetVirtualUnitOperationAttribute(name, attribute, value);
        case Getter::VirtualStream:
            return GetVirtualStreamAttribute(name, attribute, value);
        case Getter::Unit:
            // Leaves the switch for the general unit getter below.
            break;
    }
    return GetUnitOperationAttribute(name, attribute, value);
}

void CorvelWrapper::SendErrorMessage(char* key, char* argument) {
    ErrorMsg(key, argument);
}
void CorvelWrapper::SetCTValue(CTValue* value, double number) {
    value->SetValue(number);
}
void CorvelWrapper::SetCTValue(CTValue* value, const char* text) {
    value->SetValue(text);
}
void CorvelWrapper::SetCTSubvalue(CTValue* value, double number, const char* name) {
    value->AddSubvalue(number, name, 0);
}
void CorvelWrapper::SetCTSubvalue(CTValue* value, const char* text) {
    // Null or empty text adds no subvalue, whereas SetCTValue passes its text on unchecked.
    if (text && *text) value->AddSubvalue(text, nullptr, 0);
}

// ---- Factory -----------------------------------------------------------------------------

extern "C" CorvelWrapper* CreateObjectCorvelWrapper() {
    try {
        return new CorvelWrapper;
    } catch (const std::bad_alloc&) {
        // Running out of memory becomes a null result, which the Read functions answer with a null
        // case; other exceptions pass through.
        return nullptr;
    }
}

extern "C" void ReleaseObjectCorvelWrapper(CorvelWrapper* wrapper) {
    // The destructor closes an extraction that is still open; a null wrapper is accepted.
    delete wrapper;
}
