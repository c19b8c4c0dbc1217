// Case: the host's case, an ordered set of items. It keeps one reference on every item it holds.
// Lookups by name are hashed; when several items share a name, the first added is found.
// Item counts and indices are `long`, wide enough for any case.
//
// Adding an item only appends it: the first lookup after additions indexes the items added since
// the last one, in the order they were added. An import that never looks an item up (a workbook's)
// costs no index at all; one that looks up as it adds indexes each item once, as it goes. So a
// lookup may change the index, and lookups must not run on several threads at once. An item's
// name is read when it is indexed: an item keeps its name while a case holds it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/framework/flatindex.h"
#include "platform/framework/textblocks.h"

class CTItem;
class Model;

class Case {
  public:
    explicit Case(Model* model = nullptr, const char* name = "Case (Main)");
    ~Case();
    Case(const Case&) = delete;
    Case& operator=(const Case&) = delete;

    // True: an import updates the items in place instead of rebuilding the case.
    bool GetCaseRefresh() const { return m_refresh; }
    void SetCaseRefresh(bool refresh) { m_refresh = refresh; }

    Model* GetModel() const { return m_model; }
    void SetModel(Model* model) { m_model = model; }
    const char* GetName() const { return m_name.c_str(); }

    // Releases every item and empties the case.
    void Clear(bool releaseItems);
    // Adds the item, taking the case's own reference. A null item is refused (0).
    short Add(CTItem* item, int flags);
    // Adds items whose references their maker hands over (as CTRef::Hand gives them), in order,
    // and empties `items` once the case holds them (before the observer is called; when there is
    // no room for them, nothing changes). The case takes no reference of its own, and without an
    // add observer it does not touch the items: an import's items made on other threads are not
    // fetched into this thread's cache one by one. Null items are left out.
    void AddHandedOver(std::vector<CTItem*>& items);
    CTItem* FindByName(const char* name) const;
    CTItem* GetItemByName(const char* name, int flags = 0) const {
        (void)flags;
        return FindByName(name);
    }
    long GetItemCount() const { return static_cast<long>(m_items.size()); }
    CTItem* GetItemByIndex(long index) const;
    // Removes and releases the first item of that name; 1 when one was removed.
    short DeleteItem(const char* name);
    // Removes and releases exactly this item (when several share a name); 1 when it was held.
    short Remove(CTItem* item);

    // Called after every Add with the item added, so that a host can show an import's
    // progress; none by default. The observer must not change the case.
    void SetAddObserver(std::function<void(const CTItem&)> observer) { m_addObserver = std::move(observer); }

  private:
    // The items of one name: the first one held, then the later ones in order of addition. An entry
    // whose items were all removed stays (empty) until the case is cleared.
    struct NameEntry {
        std::string_view name;  // a copy in m_nameTexts
        CTItem* first = nullptr;
        std::unique_ptr<std::vector<CTItem*>> later;
    };
    bool EraseItem(CTItem* item);
    NameEntry* EntryOf(const char* name);
    long EntryIndex(const char* name) const;
    // Indexes the items added since the last lookup.
    void CatchUp() const;
    void Index(CTItem* item, std::string_view name, std::uint64_t hash) const;
    // Takes `item` out of its name's entry.
    static void Unlist(NameEntry& entry, CTItem* item);

    Model* m_model;
    std::string m_name;
    bool m_refresh = false;
    std::vector<CTItem*> m_items;
    // By name without a node per item: one entry per name, found through one flat index, for the
    // first m_indexed items (the index follows the items: a lookup brings it up to date).
    mutable std::vector<NameEntry> m_names;
    mutable FlatIndex m_nameIndex;
    mutable TextBlocks m_nameTexts;  // the names' copies
    mutable size_t m_indexed = 0;
    mutable std::uint32_t m_touched = 0;
    std::function<void(const CTItem&)> m_addObserver;
};
