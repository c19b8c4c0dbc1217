// The simulator and PRO/II entry points and their translation loops.

#include "corvelint/corvelbuild.h"

#include <memory>
#include <string>

#include "corvelint/corvelwrapper.h"
#include "corvelint/duplicates.h"
#include "corvelint/mapsetfill.h"
#include "platform/framework/case.h"
#include "platform/framework/ctcollection.h"
#include "platform/framework/ctitem.h"
#include "platform/framework/ctref.h"
#include "platform/framework/ctstring.h"
#include "platform/framework/ctvalue.h"
#include "platform/framework/exceptions.h"
#include "platform/framework/model.h"
#include "platform/framework/tolvaninterface.h"
#include "platform/win32/utf8.h"

namespace {
constexpr const char* kSource = "corvelbuild";
// The class an item carries until ClassAndFill replaces it.
constexpr const char* kNewItemClass = "stream";

// Lets unique_ptr give the wrapper back through the function that pairs with
// CreateObjectCorvelWrapper, on early returns and on exceptions alike.
struct WrapperRelease {
    void operator()(CorvelWrapper* w) const { ReleaseObjectCorvelWrapper(w); }
};
using WrapperPtr = std::unique_ptr<CorvelWrapper, WrapperRelease>;

// A map set name: the item class, "::" and the suffix, at most 255 bytes.
std::string MapSetName(const char* itemClass, const char* suffix) {
    // The class "heater" with the suffix "TalkToCorvel" gives "heater::TalkToCorvel". The cut
    // takes bytes from the end, so a very long class name costs the suffix first.
    std::string name = std::string(itemClass) + "::" + suffix;
    name.resize(Utf8CutLength(name, kMaxNameBytes));
    return name;
}

void AppendFailedName(CTList* failedNames, const char* name) {
    // A null list means the caller does not want the names; both Read functions below pass null.
    if (!failedNames) return;
    failedNames->Add(CTRef<CTString>::Make(name).Hand());
}

// Removes exactly this item: when several items share its name, deleting by name alone would
// take the first of them, which may be another object's item.
void DeleteThisItem(Case* target, CTItem* item) {
    // The lookup by name shows whether deleting by name would hit this very item; if another item
    // answers to the name, the removal goes by pointer.
    if (target->FindByName(item->_get_szName()) == item)
        target->DeleteItem(item->_get_szName());
    else
        target->Remove(item);
}

// A new item named after the object, of the class "stream", added to the case, which keeps a
// reference of its own.
CTRef<CTItem> NewStreamItem(Case* target, const char* name) {
    // The returned reference keeps the item usable for the caller even after the case has dropped
    // it, which the failure path of the simulator loop relies on.
    CTRef<CTItem> item = CTRef<CTItem>::Make(nullptr, nullptr);
    item->_set_szName(name);
    item->_set_szClassName(kNewItemClass);
    target->Add(item.Get(), 0);
    return item;
}

// Gives the item its class from the data map and fills it from the class's map set.
void ClassAndFill(MapSetFiller& filler, Model* model, Tolvan2ExternalDataMap* map, CTItem* item,
                  const char* name, short category, const char* type, const char* suffix,
                  const VariableMapping** current) {
    // The constructor method runs while the item still has the class "stream"; the final class is
    // set afterwards. Without a data map, or without an entry for the type, the extracted type
    // itself becomes the class and nothing is filled. With an entry the mapped class is set, and
    // the fill happens only if a map set of that name exists.
    model->InvokeMethod(item, "Constructor", nullptr, nullptr);
    if (!map) {
        item->_set_szClassName(type);
        return;
    }
    const char* itemClass = map->RetrieveItemMapping(type);
    item->_set_szClassName(itemClass ? itemClass : type);
    if (!itemClass) return;
    if (MapSet* set = map->RetrieveMapSet(MapSetName(itemClass, suffix).c_str()))
        filler.Fill(item, name, category, set, current);
}

// The line is passed on as given. Callers use fixed numbers, so these do not follow the position
// of the call in this source.
void Require(const void* pointer, int line, const char* name) {
    if (!pointer) _get_gexeptnsThe()->FailIfNIL(kSource, line, name);
}

// Walks every object of the extraction and hands each selected one to `each(name, category,
// type)`; 1 when at least one object was walked.
template <class Each>
short WalkObjects(CorvelWrapper* wrapper, Each each) {
    short status = 0;
    char name[kNameBufferSize] = "";
    for (short more = wrapper->GetFirstObject(name); more == 1; more = wrapper->GetNextObject(name)) {
        // Set before the selection test, so a walk whose objects are all skipped still returns 1;
        // 0 means the extraction listed no object.
        status = 1;
        // Type and category are reset for each object, so an object without a stored type cannot
        // inherit the previous one's.
        char type[kNameBufferSize] = "";
        short category = 0;
        // The wrapper derives the category from its current walk position, so this must be called
        // before the next GetNextObject.
        wrapper->GetObjectType(name, type, &category);
        // An object of a flowsheet the user did not select was never typed: no item is made for it.
        if (!*type && !wrapper->IsObjectSelected(name)) continue;
        // An object with an empty type in a selected flowsheet still gets here, with "" as its
        // type.
        each(static_cast<const char*>(name), category, static_cast<const char*>(type));
    }
    return status;
}

}  // namespace

extern "C" short TranslateCorvelCaseToTolvan(CorvelWrapper* wrapper, Case* target, Model* model,
                                             CTList* failedNames) {
    Require(target, 195, "pcaseThe");
    Require(model, 196, "pmdlThe");
    Require(wrapper, 197, "pawFrom");
    const bool refresh = target->GetCaseRefresh();
    if (!refresh) target->Clear(true);
    Tolvan2ExternalDataMap* map = model->_get_pdatamapThe();
    CTRef<CTValue> scratch = CTRef<CTValue>::Make();
    MapSetFiller filler(wrapper, scratch.Get());
    DuplicateTracker duplicates(target);
    // A refresh's objects come of a few types, mostly in runs: the map set of the last type is
    // kept, and the map asked again only when the type changes.
    struct RefreshSet {
        bool known = false;
        bool typeGiven = false;
        std::string type;
        MapSet* set = nullptr;
    } last;
    auto refreshSetOf = [&](const char* type) {
        if (!last.known || last.typeGiven != (type != nullptr) || (type && last.type != type)) {
            const char* itemClass = map->RetrieveItemMapping(type);
            last = {true, type != nullptr, type ? type : "",
                    itemClass ? map->RetrieveMapSet(MapSetName(itemClass, "TalkToCorvelRefresh").c_str())
                              : nullptr};
        }
        return last.set;
    };
    return WalkObjects(wrapper, [&](const char* name, short category, const char* type) {
        const VariableMapping* current = nullptr;
        if (refresh) {
            try {
                CTItem* item = target->FindByName(name);
                if (MapSet* set = item && map ? refreshSetOf(type) : nullptr)
                    filler.Fill(item, name, category, set, &current);
            } catch (int) {
                // A refreshed item keeps what it had; the next object follows.
            }
            duplicates.AfterObject(name);
            return;
        }
        CTRef<CTItem> item = NewStreamItem(target, name);
        try {
            ClassAndFill(filler, model, map, item.Get(), name, category, type, "TalkToCorvel", &current);
        } catch (int code) {
            if (code == 1) {
                DeleteThisItem(target, item.Get());
                AppendFailedName(failedNames, name);
            }
        }
    });
}

extern "C" short TranslateProIICaseToTolvan(CorvelWrapper* wrapper, Case* target, Model* model,
                                            CTList* failedNames) {
    Require(target, 583, "pcaseThe");
    Require(model, 584, "pmdlThe");
    Require(wrapper, 585, "pawFrom");
    // There is no refresh branch here: the case is emptied on each call.
    target->Clear(true);
    Tolvan2ExternalDataMap* map = model->_get_pdatamapThe();
    CTRef<CTValue> scratch = CTRef<CTValue>::Make();
    MapSetFiller filler(wrapper, scratch.Get());
    return WalkObjects(wrapper, [&](const char* name, short category, const char* type) {
        const VariableMapping* current = nullptr;
        CTRef<CTItem> item = NewStreamItem(target, name);
        try {
            ClassAndFill(filler, model, map, item.Get(), name, category, type, "TalkToProII", &current);
        } catch (int code) {
            if (code == 1) {
                // The item is kept in either case. With a list, its name is recorded and nothing
                // else is done. Without one, the mapping last reported by the filler supplies its
                // default text, provided it is not empty and the path leads to a variable.
                if (failedNames) {
                    AppendFailedName(failedNames, item->_get_szName());
                } else if (current && *current->szDefaultValue) {
                    if (CTValue* variable = item->FollowPath(current->szVariablePath, 1, 0))
                        variable->SetFromString(current->szDefaultValue, 0, 0);
                }
            }
        }
    });
}

namespace {
TolvanInterface* InterfaceOrLatest(TolvanInterface* tolvan, int line) {
    // A null interface is replaced by the latest one; if there is none either, Require reports it.
    if (!tolvan) tolvan = TolvanInterface::_get_ppiLatest();
    Require(tolvan, line, "piThe");
    return tolvan;
}
}  // namespace

extern "C" Case* ReadCorvelCase(const char* fileName, Case* target, TolvanInterface* tolvan,
                                IDispatch* simulator, const char* version, CTList* selection, bool flag) {
    tolvan = InterfaceOrLatest(tolvan, 190);
    Case* defaultCase = tolvan->TOLVANGetDefaultCase();
    // The model comes from the default case even when the caller names another target.
    Model* model = tolvan->CASEGetModel(defaultCase);
    WrapperPtr wrapper(CreateObjectCorvelWrapper());
    if (!wrapper) return nullptr;
    // With a simulator object the extraction uses it and its version, and fileName is ignored;
    // without one the file is read and version is ignored.
    short started = simulator ? wrapper->InitiateCorvelDovaExtraction(simulator, version, selection, flag)
                              : wrapper->InitiateCorvelExtraction(fileName, selection, flag);
    if (!started) return nullptr;
    Case* into = target ? target : defaultCase;
    // Passing no list means failed objects are deleted without their names being reported.
    short translated = TranslateCorvelCaseToTolvan(wrapper.get(), into, model, nullptr);
    // Releases the wrapper, and with it closes the extraction, before the case is handed back. The
    // result is null when no object was walked, even though the target has already been cleared on
    // a first import.
    wrapper.reset();
    return translated ? into : nullptr;
}

extern "C" Case* ReadProIICase(const char* fileName, Case* target, TolvanInterface* tolvan) {
    tolvan = InterfaceOrLatest(tolvan, 578);
    Case* defaultCase = tolvan->TOLVANGetDefaultCase();
    Model* model = tolvan->CASEGetModel(defaultCase);
    WrapperPtr wrapper(CreateObjectCorvelWrapper());
    if (!wrapper) return nullptr;
    if (!wrapper->InitiateProIIExtraction(fileName)) return nullptr;
    Case* into = target ? target : defaultCase;
    // The null list selects the branch that applies default values to failed objects.
    short translated = TranslateProIICaseToTolvan(wrapper.get(), into, model, nullptr);
    wrapper.reset();
    return translated ? into : nullptr;
}
