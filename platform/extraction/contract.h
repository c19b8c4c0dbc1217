// The data-extraction interface as both sides speak it: the ProgIDs, the simulator versions,
// every DISPID of the root and data objects by name, and the numbers the component uses to mark
// a value it does not have.
//
// The contract belongs to neither side: the library calls these members, the stand-in component
// (extractor/) serves them, and the tests of both name them from here. A new query gets its name
// here before either side uses it.
#pragma once

#include <iterator>

#include "platform/automation/oleauto.h"

namespace extraction {

// --- Creation -----------------------------------------------------------------------------------

// The simulator's component is "DATAEXTRACT.OLEINTERFACE." plus the simulator version.
inline constexpr const char* kProgIdPrefix = "DATAEXTRACT.OLEINTERFACE.";
// The registered component of the PRO/II mode.
inline constexpr const char* kProIIProgId = "DATAEXTRACT.OLEINTERFACE.12.1";
inline constexpr const char* kProIIVersion = "12.1";
// What a user sees when no component is registered.
inline constexpr const char* kNotRegisteredMessage = "DATAEXTRACT.OLEINTERFACE is not registered!";

// The simulator versions, by the index of the host setting "VantorVersion" (0 .. 5).
inline constexpr const char* kSimulatorVersions[] = {"32.0", "34.0", "35.0", "36.0", "37.0", "38.0"};
inline constexpr int kSimulatorVersionCount = static_cast<int>(std::size(kSimulatorVersions));

// The solver version of a simulator version: the first entry whose number the version number
// (the version text without "-" and ".", padded to four digits: "36.5" -> 3650) reaches.
struct SolverVersion {
    int fromNumber;
    const char* text;
};
inline constexpr SolverVersion kSolverVersions[] = {{3800, "38.0"}, {3700, "37.0"}, {3600, "36.0"},
                                                    {3500, "35.0"}, {3400, "34.0"}, {3200, "32.0"}};

// A simulator version whose integer part is below this has its component under the PRO/II
// mode's ProgID.
inline constexpr int kFirstVersionWithOwnProgId = 26;
// From this integer part on, the simulator needs its solver's folder on the search path.
inline constexpr int kFirstVersionWithSolver = 12;

// --- Marks --------------------------------------------------------------------------------------

// A number of this magnitude or more from the component means there is no value.
inline constexpr double kMissingValue = 1e35;
// A utility property the component cannot give.
inline constexpr double kNotAvailable = -32767.0;

// --- Root object --------------------------------------------------------------------------------

inline constexpr DISPID kDispSetUp = 127;              // BSTR search path, BSTR file name
inline constexpr DISPID kDispExtractAll = 128;         // -> BOOL
inline constexpr DISPID kDispAttach = 130;             // IDispatch* running simulator -> BOOL
inline constexpr DISPID kDispExtractFlowsheets = 165;  // BOOL, VARIANT* SAFEARRAY of BSTR -> BOOL
inline constexpr DISPID kDispProIIVersion = 133;       // property put, BSTR
inline constexpr DISPID kDispProIIFolder = 134;        // property put, BSTR
inline constexpr DISPID kDispExtractProII = 132;       // -> BOOL
inline constexpr DISPID kDispDataObject = 129;         // -> IDispatch* data object
inline constexpr DISPID kDispCloseExtraction = 111;    // sent when the wrapper goes

// --- Data object: counts and names --------------------------------------------------------------

inline constexpr DISPID kDispStreamCount = 1;
inline constexpr DISPID kDispFeedNames = 2;     // BSTR* (the component's array) -> count
inline constexpr DISPID kDispProductNames = 3;  // BSTR* (the component's array) -> count
inline constexpr DISPID kDispStreamName = 4;    // I4 index from 1 -> BSTR
inline constexpr DISPID kDispUnitOpCount = 14;
inline constexpr DISPID kDispUnitOpName = 15;  // I4 index from 0 -> BSTR
inline constexpr DISPID kDispUtilityCount = 61;
inline constexpr DISPID kDispUtilityName = 63;  // I4 index from 0 -> BSTR

// --- Data object: streams -----------------------------------------------------------------------

inline constexpr DISPID kDispStreamConditions = 86;   // name; class text; conditions
inline constexpr DISPID kDispMassFlow = 6;            // stream name -> R8
inline constexpr DISPID kDispMassEnthalpy = 7;        // stream name -> R8
inline constexpr DISPID kDispInlets = 8;              // stream name -> BSTR
inline constexpr DISPID kDispOutlets = 9;             // stream name -> BSTR
inline constexpr DISPID kDispStreamTemperature = 10;  // stream name -> R8 kelvin
inline constexpr DISPID kDispMolecularWeight = 13;
inline constexpr DISPID kDispComposition = 59;  // name; I4* count; R8* array address
inline constexpr DISPID kDispUtilityData = 88;  // name; 16 outputs

// --- Data object: unit operations ---------------------------------------------------------------

inline constexpr DISPID kDispUnitType = 16;  // unit -> BSTR block type
inline constexpr DISPID kDispOutletCount = 17;
inline constexpr DISPID kDispOutletName = 18;  // unit; I4 index from 0; I4* -> BSTR
inline constexpr DISPID kDispInletCount = 19;
inline constexpr DISPID kDispInletName = 20;             // unit; I4 index from 0; I4* -> BSTR
inline constexpr DISPID kDispUnitDuty = 21;              // unit -> R8
inline constexpr DISPID kDispProductOfFeed = 24;         // unit; feed name -> BSTR product
inline constexpr DISPID kDispEnergyFromSimulation = 25;  // unit -> BOOL
inline constexpr DISPID kDispEnergyLinked = 26;          // unit -> BOOL, asked when the above is false
inline constexpr DISPID kDispEnergyCount = 27;           // unit -> I4
inline constexpr DISPID kDispEnergyName = 28;            // unit; I4 index from 0 -> BSTR
inline constexpr DISPID kDispEnergyType = 29;            // unit; energy stream -> BSTR
inline constexpr DISPID kDispHeatLeaves = 30;            // unit -> BOOL
inline constexpr DISPID kDispWorkLeaves = 31;            // unit -> BOOL
inline constexpr DISPID kDispHeatEnters = 32;            // unit -> BOOL
inline constexpr DISPID kDispWorkEnters = 33;            // unit -> BOOL
inline constexpr DISPID kDispEnergyDuty = 34;            // unit; energy stream -> R8
inline constexpr DISPID kDispEnergySign = 35;            // unit; energy stream -> I4, 1 keeps the sign
inline constexpr DISPID kDispUnitUtility = 62;           // unit -> BSTR
inline constexpr DISPID kDispExchanger = 90;             // unit; 7 BSTR*; 4 R8*
inline constexpr DISPID kDispMixByName = 79;             // N; names; mixture outputs -> I4 status
inline constexpr DISPID kDispMixFromConditions = 55;     // N; names; inlet arrays; outputs -> I4

// --- Data object: columns -----------------------------------------------------------------------

inline constexpr DISPID kDispSectionCount = 36;
inline constexpr DISPID kDispStageNumbering = 37;     // 2 selects the shifted numbering
inline constexpr DISPID kDispSectionOutlets = 38;     // column; section; array -> count
inline constexpr DISPID kDispSectionInlets = 39;      // column; section; array -> count
inline constexpr DISPID kDispStageCount = 40;         // section -> I4
inline constexpr DISPID kDispListedStages = 41;       // section; array slot -> count
inline constexpr DISPID kDispStageNumber = 42;        // section; stage -> I4
inline constexpr DISPID kDispStageIndex = 43;         // section; stage number -> I4
inline constexpr DISPID kDispStageStreams = 44;       // section; base stage; array -> count
inline constexpr DISPID kDispStageTemperature = 45;   // section; stage index -> R8
inline constexpr DISPID kDispStagePressure = 46;      // section; stage index -> R8
inline constexpr DISPID kDispStageDuty = 47;          // column; section; stage index -> R8
inline constexpr DISPID kDispHasPumpAround = 48;      // section; stage index -> BOOL
inline constexpr DISPID kDispPumpAroundId = 49;       // section; stage index -> BSTR
inline constexpr DISPID kDispPumpAroundData = 51;     // section; identifier; 7 outputs
inline constexpr DISPID kDispDecanterStages = 53;     // section; array slot -> count
inline constexpr DISPID kDispDecanterData = 54;       // section; stage; 4 outputs
inline constexpr DISPID kDispStageComposition = 60;   // section; stage; phase; ... -> I4 status
inline constexpr DISPID kDispStageUtility = 68;       // section; stage -> BSTR
inline constexpr DISPID kDispReboilerType = 80;       // section code -> BSTR
inline constexpr DISPID kDispThermosyphon = 81;       // section code; 10 outputs -> BOOL
inline constexpr DISPID kDispProfile = 85;            // section code; duties, stages, arrays -> BOOL
inline constexpr DISPID kDispSectionCode = 91;        // section -> I4
inline constexpr DISPID kDispVapourProductFlow = 93;  // section; stage -> R8
inline constexpr DISPID kDispLiquidProductFlow = 94;  // section; stage -> R8

// --- Data object: property curves ---------------------------------------------------------------

inline constexpr DISPID kDispSideCurve = 56;    // stream; ends; outputs -> I4 table made
inline constexpr DISPID kDispSettleEnds = 57;   // stream; end conditions -> I4
inline constexpr DISPID kDispColumnCurve = 58;  // column; section; ends; outputs -> I4

// --- The running simulator (the object a caller attaches with kDispAttach) ---------------------

inline constexpr const char* kSimulatorProgIdPrefix = "Vantor.Simulation.";
inline constexpr DISPID kDispSimulatorOpen = 1;      // BSTR file -> BOOL
inline constexpr DISPID kDispSimulatorFileName = 2;  // property get -> BSTR

}  // namespace extraction
