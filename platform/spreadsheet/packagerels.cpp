// A package part's relationships and the resolution of their targets.
#include "platform/spreadsheet/packagerels.h"

#include "platform/spreadsheet/xmlpart.h"
#include "platform/spreadsheet/zippackage.h"

namespace {

// The slash stays on the folder, so "xl/workbook.xml" gives "xl/" and a name without a slash gives
// "". Callers can therefore append a file name directly.
std::string_view Folder(std::string_view part) {
    std::size_t slash = part.rfind('/');
    return slash == std::string_view::npos ? std::string_view{} : part.substr(0, slash + 1);
}

// For "xl/workbook.xml" the folder is "xl/" and the result "xl/_rels/workbook.xml.rels"; for a
// part at the root the result starts with "_rels/".
std::string RelationshipsPartOf(const std::string& partName) {
    std::string_view folder = Folder(partName);
    return std::string(folder) + "_rels/" + partName.substr(folder.size()) + ".rels";
}

std::string_view LastStep(std::string_view uri) {
    std::size_t slash = uri.rfind('/');
    return slash == std::string_view::npos ? uri : uri.substr(slash + 1);
}

}  // namespace

// The result never starts with a slash, whichever way the target was written, so equal parts get
// equal names.
std::optional<std::string> ResolvePartTarget(std::string_view sourcePart, std::string_view target) {
    if (target.empty() || target.find("://") != std::string_view::npos) return std::nullopt;
    std::string path = target.front() == '/' ? std::string(target.substr(1))
                                             : std::string(Folder(sourcePart)) + std::string(target);
    // The steps are views into `path`, which must stay unchanged until they are joined below.
    std::vector<std::string_view> steps;
    std::string_view rest = path;
    while (!rest.empty()) {
        std::size_t slash = rest.find('/');
        std::string_view step = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
        if (step.empty() || step == ".") continue;
        if (step == "..") {
            // From "xl/workbook.xml", "../../a.xml" becomes "xl/../../a.xml": the first ".."
            // removes "xl" and the second finds nothing left to remove.
            if (steps.empty()) return std::nullopt;
            steps.pop_back();
            continue;
        }
        steps.push_back(step);
    }
    if (steps.empty()) return std::nullopt;
    std::string resolved;
    for (std::string_view step : steps) {
        if (!resolved.empty()) resolved += '/';
        resolved += step;
    }
    return resolved;
}

bool PackageRelationships::Read(ZipPackage& package, const std::string& partName, std::string& error) {
    // Both containers are emptied first, so a part without relationships leaves no entries of an
    // earlier one. Pointers that ById or FirstOfType returned before this call become invalid.
    relationships_.clear();
    byId_.clear();
    std::string relsPart = partName.empty() ? "_rels/.rels" : RelationshipsPartOf(partName);
    if (!package.HasPart(relsPart)) return true;
    std::string bytes;
    pugi::xml_document document;
    if (!ReadXmlPart(package, relsPart, bytes, document, error)) return false;
    for (pugi::xml_node node : document.document_element().children()) {
        if (node.type() != pugi::node_element || LocalName(node.name()) != "Relationship") continue;
        PackageRelationship relationship;
        relationship.id = node.attribute("Id").value();
        relationship.type = LastStep(node.attribute("Type").value());
        bool external = std::string_view(node.attribute("TargetMode").value()) == "External";
        // An external relationship is still stored and can be found by id or type; its target just
        // stays empty.
        if (!external)
            relationship.target = ResolvePartTarget(partName, node.attribute("Target").value()).value_or("");
        // The index is taken before the push, so it is the position the relationship is about to
        // get. With a repeated Id, emplace keeps the first entry; the later one is reachable only
        // through FirstOfType.
        byId_.emplace(relationship.id, relationships_.size());
        relationships_.push_back(std::move(relationship));
    }
    return true;
}

const PackageRelationship* PackageRelationships::ById(std::string_view id) const {
    auto found = byId_.find(std::string(id));
    return found == byId_.end() ? nullptr : &relationships_[found->second];
}

// Scans in file order, so the earliest relationship wins when several share a type, as worksheets
// do.
const PackageRelationship* PackageRelationships::FirstOfType(std::string_view type) const {
    for (const PackageRelationship& relationship : relationships_)
        if (relationship.type == type) return &relationship;
    return nullptr;
}
