// Where corvelimport finds its default files.
//
// An installed corvelimport (PREFIX/bin/corvelimport) takes them from PREFIX/share/corvelint,
// found relative to the program itself, so it runs from any folder and from any prefix. A
// corvelimport run from its build tree takes them from the source and build trees.
#pragma once

#include <string>

// An example file ("case.json", "network.xlsx").
std::string ExampleFile(const std::string& name);
std::string DefaultSettingsFile();
std::string DefaultRegistryFile();

// `path` as a user reads it: relative to the working folder when it lies inside it.
std::string ShownPath(const std::string& path);
