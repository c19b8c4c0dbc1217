// CorvelWrapper: the extraction wrapper. One object per import: it starts the data-extraction
// component (from a simulation file, a running simulator or a PRO/II case), walks the extracted
// objects in six bands (unit operations, feeds, products, process streams, utility streams,
// generated objects), remembers what it learns about each object in name lists and
// dictionaries keyed by object name, and answers attribute queries by object type.
//
// Promises: every CTString and CTValue put into its lists and dictionaries carries one
// reference that the wrapper releases exactly once when it is destroyed; a caller's selection
// list is only borrowed; a wrapper that was never started makes no automation call and walks
// nothing. A second start closes the first extraction and begins afresh. Names are
// 8-bit texts of at most 255 bytes; every name buffer handed to the wrapper holds 256 bytes and
// longer names are cut at a character boundary. Automation errors of the component are not
// caught (COleDispatchException reaches the host).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/automation/oleauto.h"
#include "platform/automation/unknwn.h"
#include "platform/framework/ctcollection.h"

class COleDispatchDriver;
class CTValue;
class CTString;
class CString;
namespace corvel_streams {
struct StoredRule;
}

// The category of an object, from its place in the walk: what GetObjectType reports and
// GetAttribute takes, and which type dictionary holds the object's type.
enum : short {
    kStreamCategory = 1,     // a feed, product, process or utility stream
    kUnitOpCategory = 2,     // a unit operation of the simulator
    kGeneratedCategory = 3,  // an object the wrapper generates itself
};

class CorvelWrapper {
  public:
    CorvelWrapper();
    ~CorvelWrapper();
    CorvelWrapper(const CorvelWrapper&) = delete;
    CorvelWrapper& operator=(const CorvelWrapper&) = delete;

    // Extraction start: 1 for a started extraction, 0 for a failure.
    short InitiateCorvelExtraction(const char* fileName, CTList* selection, bool flag);
    short InitiateCorvelDovaExtraction(IDispatch* simulator, const char* version, CTList* selection,
                                       bool flag);
    short InitiateProIIExtraction(const char* fileName);

    // Walk: 1 and the next object's name in `name` (a buffer of 256 bytes), or 0 at the end.
    short GetFirstObject(char* name);
    short GetNextObject(char* name);

    // The type of an object of the category of the object last walked.
    short GetObjectType(const char* name, char* type, short* category);
    // One attribute of one object, by object type; the getter's status.
    short GetAttribute(const char* name, const char* attribute, short category, CTValue* value);
    // Whether the object's flowsheet (the parent of its name) is selected. The walk hands out the
    // names of unselected objects too, untyped: the translation loops leave those out.
    bool IsObjectSelected(const char* name);

    // The fields, in their fixed order. The wrapper owns both drivers.
    std::unique_ptr<COleDispatchDriver> pRootDriver;
    std::unique_ptr<COleDispatchDriver> pDataDriver;
    int32_t nCurrentIndex;
    int32_t nFeeds;
    int32_t nProducts;
    int32_t nStreams;
    int32_t nUtilityStreams;
    int32_t nUnitOps;
    int32_t nNewObjects;
    int32_t nMultiSectionColumns;
    double* pdPropertyVector;
    char* szSearchPath;
    CTList* lstSelectedFlowsheets;
    CTList* lstFeedObjects;
    CTList* lstProductObjects;
    CTList* lstProcessStreams;
    CTList* lstUtilityStreams;
    CTList* lstNewObjects;
    CTDictionary* dictUnitOpTypes;
    CTDictionary* dictStreamTypes;
    CTDictionary* dictNewObjectTypes;
    CTDictionary* dictParents;
    CTDictionary* dictInlets;
    CTDictionary* dictOutlets;
    CTDictionary* dictEnergyStreams;
    CTDictionary* dictStageIndexes;
    CTDictionary* dictTubeFeeds;
    CTDictionary* dictTubeProducts;
    CTDictionary* dictShellFeeds;
    CTDictionary* dictShellProducts;
    CTDictionary* dictHxModes;
    CTDictionary* dictPhases;
    CTDictionary* dictPumpAroundIDs;
    CTDictionary* dictObjectProperties;
    CTDictionary* dictUtilityNames;

  private:
    // Lookup tables and release callbacks.
    void CreateTolvanTypes();
    void DestroyTolvanTypes();
    void SetSelectedFlowsheets(CTList* selection);
    // Closes the component's extraction (when one was started) and lets both drivers go; a start
    // after an earlier one also forgets what the earlier walk learned.
    void EndExtraction();
    void BeginExtraction();
    static void itReleaseString(void* element, void* context);
    static void itReleaseValue(void* element, void* context);
    static int cndMatchString(void* element, void* key);

    // Simulator discovery and extraction start.
    short SetUpCorvelPaths(char* libraryPath, char* version);
    short GetCorvelDirectory(const char* subKey, const char* valueName, char* out, int size);
    short GetSystemCommonFilesDirectory(char* out, int size);
    void GetVantorVersion(char* out);
    int GetVersionNumberFromString(char* version);
    bool DoINeedNerixPath(const char* version);
    void GetProIIVersion(char* out);
    void GetProIISysFolder(char* out);
    HRESULT CreateClassInDLL(const char* libraryPath, const GUID& clsid, const GUID& iid, void** out);
    IDispatch* CreateSimulatorComponent(char* version);
    short StartWithRoot(IDispatch* root, const char* fileName, CTList* selection, bool flag, bool attach,
                        IDispatch* simulator);

    // Walk.
    void GetFeedObject(int i, char* name);
    void GetProductObject(int i, char* name);
    void GetStreamObject(int i, char* name);
    void GetUtilityStreamObject(int i, char* name);
    void GetNewObject(int i, char* name);
    void PopulateFeedObjectsList(const char* name);
    void PopulateProductObjectsList(const char* name);
    void PopulateStreamsList(const char* name);
    void PopulateUtilityStreamsList(const char* name);
    bool IsThisFlowSheetSelected(char* flowsheet);
    std::string GetParentName(const std::string& name);
    short CategoryOfCurrentObject() const;
    CTDictionary* TypeDictionaryOf(short category) const;

    // Registry of generated objects and stored facts.
    short PopulateNewObjectsList(char* name);
    void PopulateDefDictionaries(const char* name, const char* type, short category, const char* parent);
    void PopulateInfoDictionaries(const char* name, const char* inlet, const char* outlet,
                                  const char* energyStream, int stageIndex, const char* phase,
                                  const char* pumpAroundID, const char* utilityName);
    void SetHX2SideInfoDictionaries(const char* name, const char* tubeFeed, const char* tubeProduct,
                                    const char* shellFeed, const char* shellProduct, const char* hxMode);
    void SetObjectProperty(const char* name, double* values, const char* property, int count);
    short GetObjectProperty(const char* name, double* value, const char* property, int* count);
    short GetNewObjectParent(const char* name, char* out);
    short GetNewObjectStageIndex(const char* name, int* out);
    short GetNewObjectInlet(const char* name, char* out);
    short GetNewObjectOutlet(const char* name, char* out);
    short GetNewObjectEnergyStream(const char* name, char* out);
    short GetNewObjectPhase(const char* name, char* out);
    short GetNewObjectPumpAroundID(const char* name, char* out);
    short GetNewObjectUtilityName(const char* name, char* out);
    short GetHeatXTubeFeed(const char* name, char* out);
    short GetHeatXTubeProd(const char* name, char* out);
    short GetHeatXShellFeed(const char* name, char* out);
    short GetHeatXShellProd(const char* name, char* out);
    short GetHeatXHxMode(const char* name, char* out);
    // Stores a new CTString of `text` (one reference) under `name`.
    static void StoreText(CTDictionary* dict, const char* name, const char* text);
    // Copies the text stored under `name` into `out` (256 bytes): 1, or "" and 0.
    static short CopyStoredText(CTDictionary* dict, const char* name, char* out);
    // The stored property value of an object, or null.
    CTValue* FindStoredProperty(const char* name, const char* property) const;

    // Attribute dispatch and setters.
    void SendErrorMessage(char* key, char* argument);
    void SetCTValue(CTValue* value, double number);
    void SetCTValue(CTValue* value, const char* text);
    void SetCTSubvalue(CTValue* value, double number, const char* name);
    void SetCTSubvalue(CTValue* value, const char* text);

    // Process streams.
    void PopulateStreamsTolvanTypes();

    // Feeds and products.
    void PopulateFeedStreamTolvanTypes(const void* names);
    void PopulateProductStreamTolvanTypes(const void* names);
    short GetFeedAttribute(const char* name, const char* attribute, CTValue* value);
    short GetProductAttribute(const char* name, const char* attribute, CTValue* value);

    // Utility streams.
    void PopulateUtilityStreamsTolvanTypes();
    double CalculateHTCfromProps(double viscosity, double density, double conductivity, double heatCapacity,
                                 bool cooling);
    short GetUtilityStreamAttribute(const char* name, const char* attribute, CTValue* value);

    // Material, pure-water and energy streams.
    short GetMaterialStreamAttribute(const char* name, const char* attribute, CTValue* value);
    short GetPureWaterStreamAttribute(const char* name, const char* attribute, CTValue* value);
    short GetEnergyStreamAttribute(const char* name, const char* attribute, CTValue* value);
    // "Inlets"/"Outlets" of a stream: the dictionary's entry, else the component's text.
    short AddConnection(const char* name, CTDictionary* dict, DISPID dispid, CTValue* value);
    std::string ParentTextOf(const char* name) const;
    // "MySubFlowsheet", "BriscaName", "Outlets" and "Inlets", answered alike by material and
    // pure-water streams: true with the status when `attribute` is one of them.
    bool AnswerStreamIdentity(const char* name, const char* attribute, const std::string& parent,
                              CTValue* value, short* status);
    // The stored condition named by `rule`, converted by it (value / divisor + offset); throws 1
    // when range-tested and not above 0 or a missing mark. 0 when nothing is stored or, not
    // range-tested, the stored value is the missing mark.
    short AnswerStoredCondition(const char* name, const corvel_streams::StoredRule& rule, CTValue* value);
    // "CompMolarFraction" of a material stream (throws 1 on a 0 status) and of pure water.
    short AddComponentFractions(const char* name, CTValue* value);
    short AddPureWaterFractions(const char* name, CTValue* value);

    // Property tables: a curve's arrays (temperatures in K, mass vapour fractions, enthalpies,
    // six blocks of n phase properties) written under `name` into `value`; the arrays are only
    // read. The zero-temperature-change table always has two points; n is its block length.
    void SetPropertyTableCTvalue(CTValue* value, const char* name, const double* temperatures,
                                 const double* vapourFractions, const double* enthalpies,
                                 const double* properties, int n);
    void SetPropTableforZeroDT(CTValue* value, const char* name, const double* temperatures,
                               const double* vapourFractions, const double* enthalpies,
                               const double* properties, int n);
    // "PropertyTable" of a column's generated block (condenser, reboiler, pump-around,
    // decanter): its status. `column` is the block's parent.
    short GetNewUnitOpPropertyTable(const char* block, const char* column, CTValue* value);
    short StraightLinePropertyTable(const char* block, const char* column, const char* feed,
                                    const char* product, int32_t sections, int32_t n, CTValue* value);
    // "PropertyTable" of a simulator unit: one table per process side; 1 when any side has one.
    short GetUnitOpPropertyTable(const char* unitName, CTValue* value);
    void SetPhaseChangeTable(CTValue* value, const char* name, const char* in, const char* out, double tIn,
                             double vfIn, double vfOut, const double* properties, int32_t n);

    // Unit-operation energy streams.
    void AddUnitOpEnergyStream(const char* unitName);
    void AddVirtualUnitOpEnergyStream(const char* unitName, const char* utilityName);
    // Registers a generated energy stream E of unit U (type, parent, count, "HeatFlow" x and,
    // for a plug-flow reactor, -x after it): true when E was new.
    bool RegisterEnergyStream(const std::string& stream, const char* unitName, const char* type,
                              double heatFlow, bool plugFlow);
    // Stores `stream` under `unit` in the energy-stream dictionary and remembers it among the
    // unit's energy streams (each once, in the order connected).
    void StoreEnergyStream(const char* unit, const char* stream);
    // The unit's energy streams whose entry in `side` names the unit: dictInlets for those that
    // leave it, dictOutlets for those that enter it; every one of them, not only the first.
    std::vector<std::string> EnergyStreamsOn(const char* unit, CTDictionary* side) const;

    // Generated stream attributes ("VIRTUALSTREAM"), and what every generated stream answers
    // alike: true with the status when `attribute` is one of the shared ones.
    short GetVirtualStreamAttribute(const char* name, const char* attribute, CTValue* value);
    bool AnswerGeneratedStream(const char* name, const char* attribute, CTValue* value, short* status);

    // Multiple-inlet mixing.
    void CheckForUnitOpMultipleInlets(const char* unitName);

    // Unit-operation discovery.
    void GetUnitOpObject(int i, char* name);
    bool IsItOneSidedExchanger(CString name);

    // Unit-operation attributes.
    short GetUnitOperationAttribute(const char* unitName, const char* attribute, CTValue* value);
    // `stream` as a unit reports it: with "(stream)" appended when it equals `unit`, cut to 255
    // bytes at a character boundary.
    static std::string ReportedName(const std::string& stream, const char* unit);
    std::string LiquidProductOf(const char* unitName);

    // Virtual mixers ("VIRTUALMIXER").
    short GetVirtualUnitOperationAttribute(const char* mixer, const char* attribute, CTValue* value);

    // ---- Distillation columns (unitops/columnsections.cpp, unitops/columnends.cpp,
    // unitops/columnattributes.cpp, streams/columnstreams.cpp) ----
    // Decomposition of a "DISTILL" unit into its pump-arounds, decanters, condensers and
    // reboilers with their connecting streams.
    void AddNecessaryColumnUnitOpsAndStreams(const char* column);
    void AddColumnPumpAround(CString column, int section, int stage, CString suffix);
    void AddColumnDecanter(CString column, int section, int stage, CString suffix);
    void AddColumnCondenserAndReboiler(CString column, int section, CString suffix, int* stages, int count,
                                       bool topFree, bool bottomFree);
    void AddColumnCondenser(CString column, int section, CString suffix, int baseStage, bool shifted,
                            double duty, double temperature, double pressure);
    void AddColumnReboiler(CString column, int section, int sectionCode, CString suffix, int baseStage,
                           bool shifted, double duty, double temperature2, double pressure2,
                           double temperature1, double pressure1, int lastStage);
    // Attributes of columns, of their generated blocks and of the streams between them.
    short GetStagedUnitOperationAttribute(const char* column, const char* attribute, CTValue* value);
    short GetNewUnitOperationAttribute(const char* block, const char* attribute, CTValue* value);
    short GetNewStreamAttribute(const char* name, const char* attribute, CTValue* value);
    // Registers a generated object (listed once; type and parent stored only when it is new) and
    // remembers the column section it belongs to. True when it was new.
    bool RegisterColumnObject(const std::string& name, const char* type, const std::string& column,
                              int section);
    // Adds one named number to the object's stored properties.
    void StoreNumber(const std::string& name, const char* property, double number);
    // The stored number, or `otherwise` when there is none.
    double StoredNumberOr(const char* name, const char* property, double otherwise) const;
    // The 0-based section an object generated for a column belongs to; for an object the
    // decomposition did not make, the last section (nMultiSectionColumns decides whether the
    // component is asked for the count).
    int32_t ColumnSectionOf(const char* name, const char* column);
    // ---- end of the column block ----

    // Beyond the fixed fields: what the wrapper needs for itself.
    CTList* m_lstOwnSelection;                                 // the empty list made at construction
    CTKeyIndex m_newNames;                                     // names in lstNewObjects, for a hashed test
    CTKeyedTable<int32_t> m_columnSections;                    // generated column object -> its section
    CTKeyedTable<std::vector<std::string>> m_energyStreamsOf;  // unit -> its energy streams
    const CTString* m_lastType = nullptr;                      // the type text GetAttribute read last
    int m_lastGetter = 0;                                      // and the getter it chose
    friend class CorvelWrapperTestAccess;                      // tests reach the private members through it
};

extern "C" {
CorvelWrapper* CreateObjectCorvelWrapper();
void ReleaseObjectCorvelWrapper(CorvelWrapper* wrapper);
}
