// The host settings file: one flat JSON object of numbers and texts
// ({"VantorVersion": 5, "ProIIVersion": "10.2", ...}) that fills the framework's settings store.
#pragma once

#include <string>

// Loads the file, adding its entries to the store. Answers false with a message naming the file
// and the problem.
bool LoadSettingsFile(const std::string& path, std::string* error);
