// The model file: a JSON document that carries the model's classes with their variables, the
// data map's item mappings by object type and its map sets by name (docs/model-format.md).
// Loading is strict: an unknown field, a wrong type or a duplicate name is an error that names
// the file, the place and the problem, and leaves the model as it was.
#pragma once

#include <string>

class Model;

bool LoadModelFile(const std::string& path, Model& model, std::string* error);
bool LoadModelText(const std::string& text, const std::string& origin, Model& model, std::string* error);
