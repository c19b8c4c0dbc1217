// The registry of generated objects and of the facts the wrapper learns about any object:
// types, parents, connections, stage numbers, phases, pump-around identifiers, utility names,
// the sides of two-sided exchangers and stored property values, all keyed by object name.

#include <cstdlib>

#include "corvelint/corvelwrapper.h"
#include "platform/framework/ctcollection.h"
#include "platform/framework/ctref.h"
#include "platform/framework/ctstring.h"
#include "platform/framework/ctvalue.h"
#include "platform/win32/utf8.h"

// Keeps facts about objects in one dictionary per kind of fact, with the object's name as the key.
// The Populate and Set methods write through StoreText, which skips null arguments, so a caller
// passes null for what it does not know and existing entries stay. The getters read back through
// CopyStoredText, which turns a missing entry into an empty string and status 0. Numbers take
// another route: stage indexes and properties are stored as CTValue objects. Names of new objects
// go into both a set and a list, which must stay in step.
void CorvelWrapper::StoreText(CTDictionary* dict, const char* name, const char* text) {
    if (!dict || !name || !text) return;
    dict->AddKeyString(name, CTRef<CTString>::Make(text).Hand(), nullptr);
}

// `out` must hold kNameBufferSize bytes; longer text is cut. It may be null when just the status
// is wanted. A null dictionary or name counts as not found.
short CorvelWrapper::CopyStoredText(CTDictionary* dict, const char* name, char* out) {
    CTString* s = dict && name ? static_cast<CTString*>(dict->FindKeyString(name, nullptr)) : nullptr;
    if (out) CopyBounded(out, kNameBufferSize, s ? s->GetString() : "");
    return s ? 1 : 0;
}

// Answers 1 the first time a name is seen and 0 for a repeat or null. RegisterEnergyStream relies
// on this to set up and count each stream once.
short CorvelWrapper::PopulateNewObjectsList(char* name) {
    // The hashed set answers exactly what a walk of the list with cndMatchString would.
    if (!name || !m_newNames.AddNew(name)) return 0;
    lstNewObjects->Add(CTRef<CTString>::Make(name).Hand());
    return 1;
}

void CorvelWrapper::PopulateDefDictionaries(const char* name, const char* type, short category,
                                            const char* parent) {
    // A category without a type dictionary stores no type, but the parent is still recorded.
    if (CTDictionary* dict = TypeDictionaryOf(category)) StoreText(dict, name, type);
    if (parent) StoreText(dictParents, name, parent);
}

void CorvelWrapper::PopulateInfoDictionaries(const char* name, const char* inlet, const char* outlet,
                                             const char* energyStream, int stageIndex, const char* phase,
                                             const char* pumpAroundID, const char* utilityName) {
    StoreText(dictInlets, name, inlet);
    StoreText(dictOutlets, name, outlet);
    // Goes through StoreEnergyStream, not StoreText, because a unit can have several energy
    // streams and the list in m_energyStreamsOf must be kept as well.
    StoreEnergyStream(name, energyStream);
    // A negative index means no stage and is not stored, so GetNewObjectStageIndex later answers
    // -1. Stage 0 is a real entry.
    if (stageIndex >= 0 && name) {
        CTRef<CTValue> v = CTRef<CTValue>::Make();
        v->SetValue(static_cast<long>(stageIndex), 0);
        dictStageIndexes->AddKeyString(name, v.Hand(), nullptr);
    }
    StoreText(dictPhases, name, phase);
    StoreText(dictPumpAroundIDs, name, pumpAroundID);
    StoreText(dictUtilityNames, name, utilityName);
}

void CorvelWrapper::SetHX2SideInfoDictionaries(const char* name, const char* tubeFeed,
                                               const char* tubeProduct, const char* shellFeed,
                                               const char* shellProduct, const char* hxMode) {
    StoreText(dictTubeFeeds, name, tubeFeed);
    StoreText(dictTubeProducts, name, tubeProduct);
    StoreText(dictShellFeeds, name, shellFeed);
    StoreText(dictShellProducts, name, shellProduct);
    StoreText(dictHxModes, name, hxMode);
}

// A count of 0 stores values[0] as a plain number; a count of 3 stores a nested value with three
// unnamed entries in order. A vector of one is therefore not the same as a scalar.
void CorvelWrapper::SetObjectProperty(const char* name, double* values, const char* property, int count) {
    if (!name || !values) return;
    auto* store = static_cast<CTValue*>(dictObjectProperties->FindKeyString(name, nullptr));
    if (!store) {
        store = CTRef<CTValue>::Make().Hand();
        // The object is filled through `store` after it has been entered, so the dictionary has to
        // hold this very object.
        dictObjectProperties->AddKeyString(name, store, nullptr);
    }
    if (count == 0) {
        store->AddSubvalue(values[0], property, 0);
        return;
    }
    CTValue* vector = new CTValue;
    store->AddSubvalue(vector, property, 0);
    for (int k = 0; k < count; ++k) vector->AddSubvalue(values[k], nullptr, 0);
}

// Gives null for a null name, an unknown object and an unknown property alike.
CTValue* CorvelWrapper::FindStoredProperty(const char* name, const char* property) const {
    auto* store = name ? static_cast<CTValue*>(dictObjectProperties->FindKeyString(name, nullptr)) : nullptr;
    return store ? store->GetSubvalueByName(property) : nullptr;
}

// Has two modes. With `value` the property is read as one number and `count` is left alone.
// Without it the entries go to pdPropertyVector and their number to `count`. When nothing is
// stored the outputs keep what the caller put in them.
short CorvelWrapper::GetObjectProperty(const char* name, double* value, const char* property, int* count) {
    CTValue* sub = FindStoredProperty(name, property);
    if (!sub) return 0;
    if (value) {
        *value = sub->GetAsDouble();
        return 1;
    }
    const long n = sub->GetSubvalueCount();
    if (count) *count = static_cast<int>(n);
    // The vector buffer is shared by all objects and properties, so a pointer taken from an
    // earlier call is dead from here on.
    std::free(pdPropertyVector);
    // Room for at least one double is requested, since malloc(0) may return null: 0 entries take 8
    // bytes, 3 take 24.
    pdPropertyVector = static_cast<double*>(std::malloc(static_cast<size_t>(n > 0 ? n : 1) * sizeof(double)));
    if (pdPropertyVector)
        sub->BuildVectorRepresentation(32, pdPropertyVector, static_cast<size_t>(n) * sizeof(double));
    return 1;
}

// This getter and those down to GetHeatXHxMode differ just in the dictionary they read.
short CorvelWrapper::GetNewObjectParent(const char* name, char* out) {
    return CopyStoredText(dictParents, name, out);
}
short CorvelWrapper::GetNewObjectInlet(const char* name, char* out) {
    return CopyStoredText(dictInlets, name, out);
}
short CorvelWrapper::GetNewObjectOutlet(const char* name, char* out) {
    return CopyStoredText(dictOutlets, name, out);
}
// Gives a single name; EnergyStreamsOn works from the unit's full list.
short CorvelWrapper::GetNewObjectEnergyStream(const char* name, char* out) {
    return CopyStoredText(dictEnergyStreams, name, out);
}
short CorvelWrapper::GetNewObjectPhase(const char* name, char* out) {
    return CopyStoredText(dictPhases, name, out);
}
short CorvelWrapper::GetNewObjectPumpAroundID(const char* name, char* out) {
    return CopyStoredText(dictPumpAroundIDs, name, out);
}
short CorvelWrapper::GetNewObjectUtilityName(const char* name, char* out) {
    return CopyStoredText(dictUtilityNames, name, out);
}
short CorvelWrapper::GetHeatXTubeFeed(const char* name, char* out) {
    return CopyStoredText(dictTubeFeeds, name, out);
}
short CorvelWrapper::GetHeatXTubeProd(const char* name, char* out) {
    return CopyStoredText(dictTubeProducts, name, out);
}
short CorvelWrapper::GetHeatXShellFeed(const char* name, char* out) {
    return CopyStoredText(dictShellFeeds, name, out);
}
short CorvelWrapper::GetHeatXShellProd(const char* name, char* out) {
    return CopyStoredText(dictShellProducts, name, out);
}
short CorvelWrapper::GetHeatXHxMode(const char* name, char* out) {
    return CopyStoredText(dictHxModes, name, out);
}

// A missing entry gives -1 as well as status 0, so GetNewStreamAttribute can ignore the status.
short CorvelWrapper::GetNewObjectStageIndex(const char* name, int* out) {
    auto* v = name ? static_cast<CTValue*>(dictStageIndexes->FindKeyString(name, nullptr)) : nullptr;
    if (out) *out = v ? static_cast<int>(v->GetAsLong()) : -1;
    return v ? 1 : 0;
}
