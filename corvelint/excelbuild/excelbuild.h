// ExcelBuild: imports a heat-exchanger network from a workbook into a case.
//
// One workbook row is one exchanger (docs/workbook-format.md gives the layout). The import builds
// the exchanger items, the process streams that enter and leave them, the splitters and mixers of
// parallel branches, a feeder block at the start and a product block at the end of every process
// stream, and gives every stream it made a heat content (a running sum from the workbook's total
// duty) and every splitter its split fractions.
//
// Promises:
// - Every lookup by name is hashed; an import grows about linearly with the number of rows.
// - Every name the import builds fits 255 bytes: a row whose names would not is refused, as is
//   a workbook that names one exchanger twice (ReadExcelCase answers null, the case stays empty
//   and the message "WorkbookError" names the cells), as is a row with one process stream on both
//   sides. A splitter or mixer never takes a name the case already holds or an exchanger's name
//   (nor does a splitter's inlet stream). Any other item name that two objects would share (a
//   stream and an exchanger, two streams built through a "$", a block and an exchanger) refuses
//   the workbook when the import meets it: the case is emptied and the message names both rows.
//   No buffer is overrun; the caller's `text` buffer of ReadExcelCase must hold 256 bytes.
// - The importer owns its spreadsheet object and its tables; the items belong to the case. The
//   tables keep pointers to the items of the last translation until the next one starts.
// - The rows' own items are made on the builder threads (platform/framework/builders.h) beside
//   the caller's, which joins them to the case in row order: the case, its items' order and
//   values are those of one pass over the rows. The caller's thread must be the framework's.
// - Calling order: construct, OpenExcelFile, ReadExcelCase (any number of times), destroy.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "corvelint/excelbuild/excelitems.h"
#include "corvelint/excelbuild/nameindex.h"
#include "platform/framework/ctcollection.h"
#include "platform/framework/ctref.h"
#include "platform/framework/textblocks.h"
#include "platform/framework/unitconv.h"

// The workbook's layout rows (docs/workbook-format.md): row 2 holds the units of the number
// columns, and the exchangers start in row 3, one a row, until column A is empty.
inline constexpr long kUnitsRow = 2;
inline constexpr long kFirstExchangerRow = 3;

class Case;
class CTItem;
class CTValue;
class ExcelWrapper;
class Model;
class TolvanInterface;

class ExcelBuild {
  public:
    ExcelBuild();
    ~ExcelBuild();
    ExcelBuild(const ExcelBuild&) = delete;
    ExcelBuild& operator=(const ExcelBuild&) = delete;

    // The owned spreadsheet object; ownership stays with the importer.
    ExcelWrapper* GetExcelWrapper() const { return pExcelWrapper; }
    // Opens the workbook and classifies it by cell "A1": 2 for "Heat Exchanger" (a network
    // workbook), 3 for "Name", otherwise the spreadsheet object's own Open result.
    short OpenExcelFile(const char* path);
    // Translates the open network workbook into `pcase` (the default case of `pi` when null) and
    // answers that case, or null when the workbook has no first exchanger row. `pi` null: the
    // latest interface object. Writes the "S2" text (or "Automatic") into `text`, 256 bytes.
    Case* ReadExcelCase(Case* pcase, TolvanInterface* pi, char* text);

  private:
    // Tests reach the tables and may put a spreadsheet object of their own in place.
    friend class ExcelBuildTestAccess;

    // The tables and variable names of one side (cold: tube side, hot: shell side).
    struct Side {
        const char* szSide;  // "Cold" or "Hot", added to a splitter or mixer name already taken
        int index;           // 0 cold, 1 hot: the side's place in an exchanger's record
        char cStream;        // the column of the side's process stream, for messages
        // The exchanger class with no process stream on this side: its feed variable holds the
        // utility's cell text, which names no stream even when a stream has that name.
        const char* szNoStreamClass;
        excelbuild::Var feed;
        excelbuild::Var product;
        CTDictionary& dictDestinations;
        CTDictionary& dictStreamHXs;
        CTDictionary& dictMixers;
        // The "MIXER" ends, by process stream name: the first exchanger that sent its outlet there,
        // and the mixer. They are kept apart from the destinations that name an exchanger, so that
        // an exchanger named like a process stream is never taken for that stream's end.
        CTDictionary& dictStreamEnds;
        CTDictionary& dictEndMixers;
        int ascending;  // 1: the exchangers run up the stream's temperature (cold), -1: down (hot)
    };
    // A stream's "Temperature", when it holds one: the import sets it once, as it makes the stream.
    struct StreamTemperature {
        bool known = false;
        double value = 0.0;
        // Like excelbuild::Temperature: `*t` takes the value only when there is one.
        bool Get(double* t) const {
            if (known) *t = value;
            return known;
        }
    };
    struct ExchangerRecord;
    // What the network completion needs of an exchanger's process side, kept as the rows write
    // it, so that the completion never reads it back through the items by name: the streams its
    // feed and product variables name, the entry of its property table for the inlet, and the
    // tables' answers for it.
    struct SideRecord {
        CTItem* inlet = nullptr;     // the stream the feed variable names (null: the class has none)
        CTItem* outlet = nullptr;    // the stream the product variable names, once it is set
        CTValue* entry = nullptr;    // the property table entry of the inlet (null: no table or feed)
        double in = 0.0, out = 0.0;  // the entry's inlet and outlet temperatures
        StreamTemperature inletTemperature, outletTemperature;  // of the streams `inlet` and `outlet`
        // The process streams `inlet` and `outlet` belong to (copies in m_processStreams).
        const char* inletProcess = nullptr;
        const char* outletProcess = nullptr;
        // Known once the rows are read (the destination completion): the first exchanger that
        // names this one as its destination, and the mixer in front when several do.
        ExchangerRecord* from = nullptr;
        CTItem* mixer = nullptr;
        // The splitters the network completion makes: behind this exchanger (its outlet divides),
        // and in front, at the stream's start, when it is the first of a group that starts there.
        CTItem* splitterBehind = nullptr;
        CTItem* splitterBefore = nullptr;
        CTItem* splitterBeforeInlet = nullptr;  // the inlet stream of `splitterBefore`
    };
    // An exchanger of the workbook: its item, its row and what its two sides hold. The per-stream
    // lists and the destination tables point at these records (which never move).
    struct ExchangerRecord {
        CTItem* item = nullptr;
        long row = 0;
        bool hasTable = false;  // the class has a property table
        bool hasDuty = false;   // the class has a duty, which holds `duty`
        double duty = 0.0;
        SideRecord sides[2];  // by Side::index
        SideRecord& Of(const Side& side) { return sides[side.index]; }
        const SideRecord& Of(const Side& side) const { return sides[side.index]; }
    };
    // The rows are imported in three passes (excelrows.cpp). Their cells are read in order, as a
    // number a row lacks is the one of the row before. The items that depend on their row alone
    // (the exchanger, its inlet streams, the outlet streams of sides without a destination) are
    // made and given their values on the builder threads (builders.h), rows apart. Then, in row
    // order, they join the case and the name index, and what depends on earlier rows (the
    // destinations and their mixers) is made, so that the case is the one a single pass makes.
    struct PlannedSide {
        const char* stream = "";                      // the process stream cell's text (a copy in the plan)
        const char* destination = nullptr;            // the destination ("MIXER": the stream); null: none
        bool noStream = false;                        // the exchanger type has no process stream on this side
        bool streamEnd = false;                       // the destination was "MIXER"
        double in = 0.0, out = 0.0;                   // the temperatures, a missing one the row before's
        CTRef<CTItem> inlet, outlet;                  // made beside (the outlet only without a destination)
        std::string_view inletName, outletName;       // their names, read beside
        std::uint64_t inletHash = 0, outletHash = 0;  // of their names, for the name index
    };
    // A row's plan: the exchanger's name and row, what it reads, what is made for it.
    struct PlannedRow {
        long nRow = 0;
        const char* name = nullptr;  // the exchanger's (a copy in m_exchangerNames)
        const char* szClass = nullptr;
        double duty = 0.0;
        CTRef<CTItem> exchanger;
        // The cold side has a destination and the hot side none: the exchanger names its hot
        // outlet after what the cold destination connects, as a single pass would.
        bool hotOutletWaits = false;
        PlannedSide sides[2];  // by Side::index
    };
    struct RowPlan {
        std::vector<PlannedRow> rows;
        TextBlocks texts;
    };

    Side ColdSide();
    Side HotSide();

    short TranslateExcelCaseToTolvan(Case* pcase, Model* pmodel, char* text);

    // Row steps (excelrows.cpp).
    void ResetTables();
    // The three passes; the plan goes at the end, with the items of rows not reached.
    void ImportRows(Case* pcase, Model* pmodel);
    // Reads the rows' cells into the plan (whose rows are made and named), in order, and tells
    // `rowsRead` how many rows are read as it goes (all of them at the end).
    void ReadRows(RowPlan& plan, const std::function<void(size_t)>& rowsRead);
    void MakeRowItems(PlannedRow& row, ExchangerRecord& exchanger, const Side* sides, Model* pmodel);
    void AddRowItems(PlannedRow& row, ExchangerRecord& exchanger, const Side* sides, Model* pmodel);
    // The text of a cell (column 'A' to 'Z'), bounded to 255 bytes; false when it cannot be read.
    bool ReadCellText(char column, long nRow, char* szText);
    // The columns of one side of a row that carry names.
    struct RowColumns {
        char cStream, cDestination;
        const char* szSkipType;
    };
    bool RowsCanBeImported();
    // Whether the cell holds a number; when it does and its column's unit cell (row 2) can be
    // read, `*pdValue` takes the number converted from that unit (an unknown unit converts
    // nothing). A cell without a number leaves `*pdValue` alone.
    bool ReadNumber(char column, long nRow, VariableType type, double* pdValue);

    // Destinations and mixers (exceldestinations.cpp).
    // `bStreamEnd`: the destination was "MIXER", and `szDestination` is the process stream name.
    void RowDestination(ExchangerRecord& exchanger, const char* szDestination, const char* szStream,
                        bool bStreamEnd, double dOutlet, const Side& side, Model* pmodel);
    CTItem* CreateDestinationMixer(ExchangerRecord& first, long nRow, const char* szDestination,
                                   const char* szStream, bool bStreamEnd, const Side& side, Model* pmodel);
    void CompleteDestinations();
    // Hands `take` the record side of every exchanger that the destination table names, and the
    // table's value for it.
    template <typename Take>
    void ForEachDestination(CTDictionary& destinations, const Side& side, Take take);
    void CompleteDestinationSide(ExchangerRecord& exchanger, const Side& side);

    // Network construction (excelnetwork.cpp).
    void BuildHeatExchangerNetwork(Model* pmodel);
    void FindProcessStreamSplitters(Model* pmodel);
    struct SplitterSearch;
    void FindSplittersOfStream(const char* szStream, CTList* plist, const Side& side, Model* pmodel);
    bool HangsOnGroup(ExchangerRecord& candidate, SplitterSearch& search);
    void HangBehind(ExchangerRecord& first, CTItem* firstOutlet, CTItem* entry, SplitterSearch& search);
    void HangBeside(CTItem* firstInlet, CTItem* entry, double temperature, SplitterSearch& search);
    void AddFeederAndProductBlocks(Model* pmodel);
    void AddBlocksOfStream(CTList* plist, const Side& side, Model* pmodel);

    // Heat contents (excelenthalpies.cpp).
    void CalculateProcessStreamEnthalpies();
    // Whether every exchanger of the list takes its inlet from, and sends its outlet to, a stream
    // of the process stream `szStream` (the walks of two streams then meet no common object).
    bool WalkStaysOnStream(const char* szStream, CTList* plist, const Side& side);
    struct HeatWalk;
    void CalculateStreamEnthalpies(CTList* plist, const Side& side, CTItem* endMixer);
    void EnterExchanger(ExchangerRecord& exchanger, HeatWalk& walk);
    const long* PredecessorBranch(const ExchangerRecord& exchanger, const HeatWalk& walk);
    void BookExchanger(ExchangerRecord& exchanger, HeatWalk& walk);
    void OpenGroupBehind(ExchangerRecord& exchanger, HeatWalk& walk);
    void EndStream(ExchangerRecord* last, CTItem* endMixer, HeatWalk& walk);

    // Items (excelitems.cpp).
    // Where an item comes from, for a message: what it is and the cells of its row that name it
    // (cell A, and the process stream's column unless `cStream` is 0).
    struct Origin {
        const char* szWhat;
        long nRow;
        char cStream;
    };
    // The cells of the exchanger's row and side, for an item made from them.
    static Origin OriginOf(const char* szWhat, const ExchangerRecord& exchanger, const Side& side) {
        return {szWhat, exchanger.row, side.cStream};
    }
    // Creates the item and remembers its origin. A name that the case or an exchanger of the
    // workbook already has is a clash: the first one is kept in m_clash, which refuses the workbook.
    // These makers answer a handle of the caller's; the items the case will get hold a reference
    // of their own.
    CTRef<CTItem> CreateItem(const char* szName, const char* szClass, const Origin& origin, Model* pmodel);
    // The two halves of CreateItem: the item made and constructed, which touches nothing of the
    // import's (builder threads may do it), with its name's hash for the index; then its name
    // added to the index, in the order the items are made, and the item to the items the case
    // gets (JoinCase), with one reference of the caller's, which JoinItem takes over.
    static CTRef<CTItem> MakeItem(const char* szName, const char* szClass, Model* pmodel,
                                  std::uint64_t* hash);
    void JoinItem(CTItem* item, std::string_view name, std::uint64_t hash, const Origin& origin);
    // A "ppMaterialStream" of the process stream `szProcessStream`, which the import remembers,
    // with its own name as "BriscaName" and one component of fraction 1.
    CTRef<CTItem> CreateStream(const std::string& name, const char* szProcessStream, const Origin& origin,
                               Model* pmodel);
    // Its halves, as for CreateItem.
    static CTRef<CTItem> MakeStream(const char* szName, Model* pmodel, std::uint64_t* hash);
    void JoinStream(CTItem* stream, std::string_view name, std::uint64_t hash, const char* szProcessStream,
                    const Origin& origin);
    // The case gets the items joined so far, in the order they were made; or they are let go.
    void JoinCase(Case* pcase);
    void DropJoining();
    // A splitter or mixer named `base`, or, when the case has that name already, with the side in it.
    // `szInletSuffix`: the block gets an inlet stream named after it with this suffix, which must
    // be free as well.
    CTRef<CTItem> CreateBlock(const std::string& base, const char* szClass, const Side& side,
                              const Origin& origin, Model* pmodel, const char* szInletSuffix = nullptr);
    // Whether an exchanger of the workbook or an item the import has made has the name (the case
    // holds nothing else: it is emptied before the rows are read).
    bool NameTaken(std::string_view name);
    // The origin of the object at a position of the name index (an exchanger of the workbook or
    // an item the import has made).
    Origin OriginAt(size_t position) const;
    // The names of the items made so far registered (SettleNames), and the first name that two
    // objects would share, if any, kept in m_clash (Clashed tells whether there is one, as far as
    // the names are registered).
    void SettleNames();
    bool Clashed();
    void NoteClash();
    // The stream the import made first under that name, or null (the name's first object is no
    // stream). The names must be registered (SettleNames).
    CTItem* FindStream(const char* szName) const;

    static int itFindsStreamItem(void* pitem, void* szName);
    static void itKillsStreamHXLists(void* plist, void* context);

    // The workbook's exchangers in row order, room made for all of them before the first one (the
    // tables point at them, so they never move).
    std::vector<ExchangerRecord> m_exchangers;
    // The destinations and stream ends hold the ExchangerRecord of the first exchanger that names
    // them; the stream lists (dict*StreamHXs) hold CTLists of ExchangerRecord; the splitters and
    // mixers, their items. The splitters are kept in the records of the exchangers they belong to.
    CTDictionary dictColdDestinations{256};
    CTDictionary dictHotDestinations{256};
    CTDictionary dictColdStreamHXs{256};
    CTDictionary dictHotStreamHXs{256};
    CTDictionary dictColdMixers{256};
    CTDictionary dictHotMixers{256};
    ExcelWrapper* pExcelWrapper = nullptr;
    double dTotalDuty = 0.0;

    CTDictionary dictColdStreamEnds{256};
    CTDictionary dictHotStreamEnds{256};
    CTDictionary dictColdEndMixers{256};
    CTDictionary dictHotEndMixers{256};
    // Every name of the import to the first object that has it, in one index, so that a name is
    // checked and registered in one lookup: first the workbook's exchangers, read before anything
    // is built (row r at position r - kFirstExchangerRow, the names' copies in
    // m_exchangerNames), then each item the import makes, in turn (its entry at its position
    // less the exchangers; the index views the name the item holds).
    NameIndex m_names;
    TextBlocks m_exchangerNames;
    size_t m_exchangerCount = 0;
    // What the import knows of an item it made: where it comes from, and for a stream, the stream.
    struct MadeItem {
        Origin origin;
        CTItem* stream = nullptr;
    };
    std::vector<MadeItem> m_made;
    size_t m_streamsMade = 0;  // of m_made, which goes when the case has the items
    // The items made (the exchangers among them) in the order they were made, each with a
    // reference for the case, which gets them a chunk of rows at a time and once the network is
    // complete (JoinCase): the case takes them without touching them.
    std::vector<CTItem*> m_joining;
    // The process stream of the stream made last, a copy in m_processStreams that the streams made
    // in a row share; the exchanger records keep it for their streams (a name is never parsed
    // back: a stream name may hold "$").
    TextBlocks m_processStreams;
    const char* m_lastProcessStream = nullptr;
    // The first item name that two objects would share; the workbook is refused when it is set.
    std::string m_clash;
    // The unit cell of each number column (A to Z), read once a translation: a column's numbers
    // all share the unit of its row 2.
    struct ColumnUnit {
        bool read = false;      // looked at in this translation
        bool readable = false;  // the unit cell could be read
        const UnitConv* conversion = nullptr;
    };
    ColumnUnit m_columnUnits[26];
};
