// CorvelWrapperTestAccess: the tests' door to the private members of CorvelWrapper.
//
// Each function forwards to one private member, unchanged, so that a test drives exactly the
// code the walk and the attribute dispatch drive. The fields are public already. Shared by every
// test of the suite: add functions, never change or remove one that others use.
#pragma once

#include <string>

#include "corvelint/corvelwrapper.h"
#include "platform/win32/cstring.h"

// The functions compile only because CorvelWrapper grants this class access by name, so renaming
// it breaks the tests until the grant follows. It holds no state: the wrapper comes in by
// reference, or a table by pointer, and effects stay in them between calls. Keep the parameter
// types as they are, since a conversion added here would hide what the private member really
// receives.
class CorvelWrapperTestAccess {
  public:
    // ---- stream readers ----
    static void PopulateStreamsTolvanTypes(CorvelWrapper& w) { w.PopulateStreamsTolvanTypes(); }
    // The names argument is untyped and passed on as it is, so the compiler cannot notice a caller
    // handing over the wrong kind of object.
    static void PopulateFeedStreamTolvanTypes(CorvelWrapper& w, const void* names) {
        w.PopulateFeedStreamTolvanTypes(names);
    }
    static void PopulateProductStreamTolvanTypes(CorvelWrapper& w, const void* names) {
        w.PopulateProductStreamTolvanTypes(names);
    }
    // The attribute getters share this shape: a short status comes back and the answer goes into
    // value, so a test has to check both.
    static short GetFeedAttribute(CorvelWrapper& w, const char* name, const char* attribute, CTValue* value) {
        return w.GetFeedAttribute(name, attribute, value);
    }
    static short GetProductAttribute(CorvelWrapper& w, const char* name, const char* attribute,
                                     CTValue* value) {
        return w.GetProductAttribute(name, attribute, value);
    }
    static void PopulateUtilityStreamsTolvanTypes(CorvelWrapper& w) { w.PopulateUtilityStreamsTolvanTypes(); }
    // Four doubles stand side by side, so two swapped arguments compile without a warning. Keep to
    // the order viscosity, density, conductivity, heat capacity.
    static double CalculateHTCfromProps(CorvelWrapper& w, double viscosity, double density,
                                        double conductivity, double heatCapacity, bool cooling) {
        return w.CalculateHTCfromProps(viscosity, density, conductivity, heatCapacity, cooling);
    }
    static short GetUtilityStreamAttribute(CorvelWrapper& w, const char* name, const char* attribute,
                                           CTValue* value) {
        return w.GetUtilityStreamAttribute(name, attribute, value);
    }
    static short GetMaterialStreamAttribute(CorvelWrapper& w, const char* name, const char* attribute,
                                            CTValue* value) {
        return w.GetMaterialStreamAttribute(name, attribute, value);
    }
    static short GetPureWaterStreamAttribute(CorvelWrapper& w, const char* name, const char* attribute,
                                             CTValue* value) {
        return w.GetPureWaterStreamAttribute(name, attribute, value);
    }
    static short GetEnergyStreamAttribute(CorvelWrapper& w, const char* name, const char* attribute,
                                          CTValue* value) {
        return w.GetEnergyStreamAttribute(name, attribute, value);
    }

    // ---- registry ----
    static void StoreText(CTDictionary* dict, const char* name, const char* text) {
        CorvelWrapper::StoreText(dict, name, text);
    }
    // No buffer size is passed: out must be large enough for the stored text, and the caller has
    // to see to that.
    static short CopyStoredText(CTDictionary* dict, const char* name, char* out) {
        return CorvelWrapper::CopyStoredText(dict, name, out);
    }
    // A count of 0 stores the single number values[0]. A positive count stores an array of that
    // many, and a count of 1 is still an array, not a single number.
    static void SetObjectProperty(CorvelWrapper& w, const char* name, double* values, const char* property,
                                  int count) {
        w.SetObjectProperty(name, values, property, count);
    }
    // The one lookup here that takes a const wrapper, so it can be used where the test must not
    // change the object.
    static CTValue* FindStoredProperty(const CorvelWrapper& w, const char* name, const char* property) {
        return w.FindStoredProperty(name, property);
    }

    // ---- walk ----
    static std::string GetParentName(CorvelWrapper& w, const std::string& name) {
        return w.GetParentName(name);
    }
    // Takes a writable char pointer, so a test passes a local array and not a literal.
    static bool IsThisFlowSheetSelected(CorvelWrapper& w, char* flowsheet) {
        return w.IsThisFlowSheetSelected(flowsheet);
    }

    // ---- lookup tables, start and registry (added for the wrapper's own tests) ----
    static int cndMatchString(void* element, void* key) {
        return CorvelWrapper::cndMatchString(element, key);
    }
    static int GetVersionNumberFromString(CorvelWrapper& w, const char* version) {
        // The member wants writable text while the tests hold literals. The local copy provides a
        // writable, null-terminated buffer that lives until the call returns.
        std::string copy = version;
        return w.GetVersionNumberFromString(copy.data());
    }
    static bool DoINeedNerixPath(CorvelWrapper& w, const char* version) {
        return w.DoINeedNerixPath(version);
    }
    // No size is given for out; the tests hand over 256 characters.
    static void GetVantorVersion(CorvelWrapper& w, char* out) { w.GetVantorVersion(out); }
    // libraryPath is filled by the call and version is read by it. Both are bare pointers without
    // sizes, so the order and the buffer lengths are up to the caller.
    static short SetUpCorvelPaths(CorvelWrapper& w, char* libraryPath, char* version) {
        return w.SetUpCorvelPaths(libraryPath, version);
    }
    // Unlike GetVantorVersion, this one is told the size of its output buffer, which must match
    // the array really passed.
    static short GetCorvelDirectory(CorvelWrapper& w, const char* key, const char* value, char* out,
                                    int size) {
        return w.GetCorvelDirectory(key, value, out, size);
    }
    // Returns 1 for a new name and 0 for one already registered. It does not advance nNewObjects:
    // the caller does that after a 1, and without it the count falls behind the list.
    static short PopulateNewObjectsList(CorvelWrapper& w, char* name) {
        return w.PopulateNewObjectsList(name);
    }
    // The category decides which type table is written. Category 4 writes no type but still
    // records the parent.
    static void PopulateDefDictionaries(CorvelWrapper& w, const char* name, const char* type, short category,
                                        const char* parent) {
        w.PopulateDefDictionaries(name, type, category, parent);
    }
    // A null text or a stage of -1 means that nothing is stored for that item. Stage 0 is a real
    // stage and is stored.
    static void PopulateInfoDictionaries(CorvelWrapper& w, const char* name, const char* inlet,
                                         const char* outlet, const char* energy, int stage, const char* phase,
                                         const char* pumpAround, const char* utility) {
        w.PopulateInfoDictionaries(name, inlet, outlet, energy, stage, phase, pumpAround, utility);
    }
    // Writes -1 to out when the name has no stage, so the earlier content of out does not survive
    // a miss.
    static short GetNewObjectStageIndex(CorvelWrapper& w, const char* name, int* out) {
        return w.GetNewObjectStageIndex(name, out);
    }
    // On a miss this returns 0 and leaves empty text in out.
    static short GetNewObjectParent(CorvelWrapper& w, const char* name, char* out) {
        return w.GetNewObjectParent(name, out);
    }
    // A single number comes back through value. An array comes back through the wrapper's
    // pdPropertyVector with its length in count, and the next array read frees it, so copy what
    // must last.
    static short GetObjectProperty(CorvelWrapper& w, const char* name, double* value, const char* property,
                                   int* count) {
        return w.GetObjectProperty(name, value, property, count);
    }
    // Empty text adds no subvalue, so the count of subvalues stays as it was.
    static void SetCTSubvalue(CorvelWrapper& w, CTValue* value, const char* text) {
        w.SetCTSubvalue(value, text);
    }

    // ---- property tables ----
    static void SetPropertyTableCTvalue(CorvelWrapper& w, CTValue* value, const char* name, const double* t,
                                        const double* vf, const double* h, const double* p, int n) {
        // One count serves four arrays of the same type, so neither a swapped pair nor a short
        // array is noticed by the compiler.
        w.SetPropertyTableCTvalue(value, name, t, vf, h, p, n);
    }
    // Takes the same list of arguments as SetPropertyTableCTvalue, which lets a test feed one set
    // of arrays to both and compare the results.
    static void SetPropTableforZeroDT(CorvelWrapper& w, CTValue* value, const char* name, const double* t,
                                      const double* vf, const double* h, const double* p, int n) {
        w.SetPropTableforZeroDT(value, name, t, vf, h, p, n);
    }
    static short GetNewUnitOpPropertyTable(CorvelWrapper& w, const char* block, const char* column,
                                           CTValue* value) {
        return w.GetNewUnitOpPropertyTable(block, column, value);
    }

    // ---- unit operations ----
    static bool IsItOneSidedExchanger(CorvelWrapper& w, const char* name) {
        return w.IsItOneSidedExchanger(name);
    }
    // Nothing is returned, so a test has to look at the wrapper's fields or the call log
    // afterwards.
    static void CheckForUnitOpMultipleInlets(CorvelWrapper& w, const char* name) {
        w.CheckForUnitOpMultipleInlets(name);
    }
    static void AddVirtualUnitOpEnergyStream(CorvelWrapper& w, const char* name, const char* utility) {
        w.AddVirtualUnitOpEnergyStream(name, utility);
    }

    // ---- distillation columns ----
    static void AddNecessaryColumnUnitOpsAndStreams(CorvelWrapper& w, const char* column) {
        // Also without a result; what it did has to be read back from the wrapper, for instance
        // through the lookups for new objects above.
        w.AddNecessaryColumnUnitOpsAndStreams(column);
    }
    static short GetStagedUnitOperationAttribute(CorvelWrapper& w, const char* name, const char* attribute,
                                                 CTValue* value) {
        return w.GetStagedUnitOperationAttribute(name, attribute, value);
    }
    static short GetNewUnitOperationAttribute(CorvelWrapper& w, const char* name, const char* attribute,
                                              CTValue* value) {
        return w.GetNewUnitOperationAttribute(name, attribute, value);
    }
    static short GetNewStreamAttribute(CorvelWrapper& w, const char* name, const char* attribute,
                                       CTValue* value) {
        return w.GetNewStreamAttribute(name, attribute, value);
    }
};
