// Why an object of a simulator import failed: which of its values was unusable.
//
// The library drops (or, for PRO/II, keeps half-filled) an object whose values are unusable,
// and names it, but not the value. This asks the object's attributes again, in its map set's
// order, of the same wrapper after the walk, and names the first that fails, with the rule it
// broke. It changes nothing in the case.
#pragma once

#include <string>

class CorvelWrapper;
class Model;

// "MassFlow is missing or not above 0", "it has no composition", ...; "its values are unusable"
// when no single attribute can be named. `suffix` is the map set's ("TalkToCorvel", "TalkToProII").
std::string FailureReason(CorvelWrapper& wrapper, Model& model, const std::string& name, const char* suffix);
