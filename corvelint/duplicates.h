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

class Case;
class CTItem;

class DuplicateTracker {
  public:
    explicit DuplicateTracker(Case* target);
    // Brings the duplicates in step after the item named `refreshed` was refreshed (or not found).
    void AfterObject(const char* refreshed);

  private:
    void Index();
    std::string SourceNameOf(CTItem* duplicate) const;
    void UpdateDependents(CTItem* source);

    Case* m_case;
    bool m_first = true;
    // Looked up by a name in place, without a string made for it.
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const { return std::hash<std::string_view>()(name); }
    };
    // source name -> duplicates
    std::unordered_map<std::string, std::vector<CTItem*>, NameHash, std::equal_to<>> m_dependents;
    std::unordered_map<CTItem*, std::string> m_sourceOf;  // duplicate -> source name
};

// True when the item takes part in the duplicate update.
bool IsDuplicateStreamItem(CTItem* item);
