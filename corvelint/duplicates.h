// Keeping duplicate stream items in step during a refresh. A duplicate is a "ppMaterialStream"
// item whose name contains "Duplicate" and whose "BriscaName" names its source item.
//
// DuplicateTracker gives, after each refreshed object, the same result as updating every
// duplicate of the case (UpdateAllDuplicateItems), without scanning the case each time: the
// first update is the full one; after that only the duplicates that hang on the refreshed item
// (directly or through other duplicates), and the refreshed item itself when it is a duplicate,
// can change.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/framework/flatindex.h"

class Case;
class CTItem;

class DuplicateTracker {
  public:
    explicit DuplicateTracker(Case* target);
    // Brings the duplicates in step after the item named `refreshed` was refreshed (or not found).
    void AfterObject(const char* refreshed);

  private:
    // Finds the case's duplicates and brings them in step, as UpdateAllDuplicateItems does.
    void IndexAndUpdate();
    std::string SourceNameOf(CTItem* duplicate) const;
    void UpdateDependents(CTItem* source);

    // The duplicates of a source, or null when it has none.
    std::vector<CTItem*>* DependentsOf(std::string_view source);
    // The duplicates of a source, made empty when it has none yet.
    std::vector<CTItem*>& DependentsFor(const std::string& source);

    Case* m_case;
    bool m_first = true;
    // source name -> duplicates. Every refreshed item asks whether it has duplicates, and most
    // have none: a flat index over the sources answers that from one slot, mostly empty.
    struct Dependents {
        std::string source;
        std::vector<CTItem*> duplicates;
    };
    std::vector<Dependents> m_dependents;
    FlatIndex m_dependentIndex;
    std::unordered_map<CTItem*, std::string> m_sourceOf;  // duplicate -> source name
    // The names of the duplicates: a refreshed object that names neither a source nor a
    // duplicate (most of them) changes no duplicate, and is answered without finding its item.
    std::vector<std::string> m_duplicateNames;
    FlatIndex m_duplicateNameIndex;
};

// True when the item takes part in the duplicate update.
bool IsDuplicateStreamItem(CTItem* item);
