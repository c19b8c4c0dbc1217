// A caller's selection of flowsheets as a host hands it to the wrapper: a CTList of CTStrings
// that the wrapper borrows. The test owns the strings; Clear() or the destructor releases them.
#pragma once

#include <string>
#include <vector>

#include "platform/framework/ctcollection.h"
#include "platform/framework/ctstring.h"

class FlowsheetSelection {
  public:
    FlowsheetSelection() = default;
    explicit FlowsheetSelection(const std::vector<std::string>& names) { Add(names); }
    FlowsheetSelection(const FlowsheetSelection&) = delete;
    FlowsheetSelection& operator=(const FlowsheetSelection&) = delete;
    ~FlowsheetSelection() { Clear(); }

    void Add(const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            auto* s = new CTString(name.c_str());
            s->AddRef();
            list.Add(s);
        }
    }
    void Clear() {
        list.DestroyAll([](void* e, void*) { static_cast<CTString*>(e)->Release(); });
    }

    CTList list;
};
