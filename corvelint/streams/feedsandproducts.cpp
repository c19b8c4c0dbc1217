// Feeds and products: the model needs a source block in front of every feed and a sink block
// behind every product. The simulator has none, so the wrapper makes them ("FeederBlock_" and
// "ProductBlock_" followed by the stream name) for the feeds and products of selected
// flowsheets, lists and types them, and wires each block and its stream to each other through
// the inlet and outlet dictionaries.
#include <cstring>
#include <string>

#include "corvelint/corvelwrapper.h"
#include "corvelint/streams/streamtext.h"
#include "platform/automation/inproc.h"
#include "platform/framework/ctcollection.h"
#include "platform/framework/ctstring.h"
#include "platform/framework/ctvalue.h"

namespace {

using corvel_streams::BoundedName;
using corvel_streams::MarkedName;

constexpr const char* kFeederPrefix = "FeederBlock_";
constexpr const char* kProductPrefix = "ProductBlock_";

// The names array the component wrote into the BSTR slot of kDispFeedNames or kDispProductNames.
const CString* NamesInSlot(const void* slotValue) {
    BSTR slot;
    std::memcpy(&slot, &slotValue, sizeof slot);
    return GetStringArrayFromBstrSlot(slot);
}

}  // namespace

void CorvelWrapper::PopulateFeedStreamTolvanTypes(const void* names) {
    const CString* feeds = NamesInSlot(names);
    int32_t blocks = 0;
    for (int32_t i = 0; feeds && i < nFeeds; ++i) {
        const std::string feed = BoundedName(feeds[i].GetString());
        std::string parent = GetParentName(feed);
        // A feed of an unselected flowsheet is not imported, so it needs no block.
        if (!IsThisFlowSheetSelected(parent.data())) continue;
        ++blocks;
        const std::string block = MarkedName(kFeederPrefix + feed);
        PopulateFeedObjectsList(block.c_str());
        StoreText(dictStreamTypes, block.c_str(), "FEED");
        if (feed.find('.') != std::string::npos) StoreText(dictParents, block.c_str(), parent.c_str());
        StoreText(dictOutlets, block.c_str(), feed.c_str());
        StoreText(dictInlets, feed.c_str(), block.c_str());
    }
    nFeeds = blocks;  // the walk's feed band holds exactly the blocks made
}

void CorvelWrapper::PopulateProductStreamTolvanTypes(const void* names) {
    const CString* products = NamesInSlot(names);
    int32_t blocks = 0;
    for (int32_t i = 0; products && i < nProducts; ++i) {
        const std::string product = BoundedName(products[i].GetString());
        std::string parent = GetParentName(product);
        if (!IsThisFlowSheetSelected(parent.data())) continue;
        ++blocks;
        const std::string block = MarkedName(kProductPrefix + product);
        PopulateProductObjectsList(block.c_str());
        StoreText(dictStreamTypes, block.c_str(), "PRODUCT");
        if (product.find('.') != std::string::npos) StoreText(dictParents, block.c_str(), parent.c_str());
        StoreText(dictInlets, block.c_str(), product.c_str());
        StoreText(dictOutlets, product.c_str(), block.c_str());
    }
    nProducts = blocks;
}

short CorvelWrapper::GetFeedAttribute(const char* name, const char* attribute, CTValue* value) {
    if (!attribute) return 0;
    if (std::strcmp(attribute, "MySubFlowsheet") == 0) {
        SetCTValue(value, ParentTextOf(name).c_str());
        return 1;
    }
    if (std::strcmp(attribute, "Outlets") != 0) return 0;
    char stream[kNameBufferSize];
    const short found = CopyStoredText(dictOutlets, name, stream);
    SetCTSubvalue(value, stream);
    return found;
}

short CorvelWrapper::GetProductAttribute(const char* name, const char* attribute, CTValue* value) {
    if (!attribute) return 0;
    if (std::strcmp(attribute, "MySubFlowsheet") == 0) {
        SetCTValue(value, ParentTextOf(name).c_str());
        return 1;
    }
    if (std::strcmp(attribute, "Inlets") != 0) return 0;
    char stream[kNameBufferSize];
    const short found = CopyStoredText(dictInlets, name, stream);
    SetCTSubvalue(value, stream);
    return found;
}
