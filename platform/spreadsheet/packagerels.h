// Relationships of a package part: which part a workbook's sheet, shared strings or main part is.
//
// A target is resolved against the folder of the part that owns the relationships; an absolute
// target ("/xl/worksheets/sheet1.xml") is taken from the package root. "." and ".." steps are
// resolved; a target that climbs above the root or points outside the package is not a part.
// Relationship types are matched by their last path step ("worksheet", "sharedStrings"), so
// both the transitional and the strict namespaces are understood.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class ZipPackage;

struct PackageRelationship {
    std::string id;
    std::string type;    // the last step of the type URI, e.g. "worksheet"
    std::string target;  // the resolved part name, "" when the target is not a part
};

class PackageRelationships {
  public:
    // Reads the relationships of `partName` (the part "_rels/.rels" for the package root when
    // `partName` is ""). A missing relationships part is no relationship, not an error.
    bool Read(ZipPackage& package, const std::string& partName, std::string& error);

    const PackageRelationship* ById(std::string_view id) const;
    const PackageRelationship* FirstOfType(std::string_view type) const;

  private:
    std::vector<PackageRelationship> relationships_;
    std::unordered_map<std::string, std::size_t> byId_;
};

// The part name that `target` names, seen from the part `sourcePart`; nothing when it is not one.
std::optional<std::string> ResolvePartTarget(std::string_view sourcePart, std::string_view target);
