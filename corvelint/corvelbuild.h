// The library's exported entry points for the two simulator sources and their translation
// loops: every extracted object becomes an item of the host's case, classed through the model's
// data map and filled through its map sets ("<class>::TalkToCorvel", "::TalkToCorvelRefresh",
// "::TalkToProII"). Duplicate stream items follow their source item after a refresh.
//
// An object whose values are unusable (a getter throws the integer 1) is deleted from the case
// in the simulator loop and kept in the PRO/II loop; automation errors and framework errors are
// not caught here and reach the host.
#pragma once

#include "platform/automation/unknwn.h"

class Case;
class CorvelWrapper;
class CTItem;
class CTList;
class Model;
class TolvanInterface;

extern "C" {
Case* ReadCorvelCase(const char* fileName, Case* target, TolvanInterface* tolvan, IDispatch* simulator,
                     const char* version, CTList* selection, bool flag);
short TranslateCorvelCaseToTolvan(CorvelWrapper* wrapper, Case* target, Model* model, CTList* failedNames);
void UpdateAllDuplicateItems(Case* target);
void UpdateDuplicateStrmItem(CTItem* copy, CTItem* source);
Case* ReadProIICase(const char* fileName, Case* target, TolvanInterface* tolvan);
short TranslateProIICaseToTolvan(CorvelWrapper* wrapper, Case* target, Model* model, CTList* failedNames);
}
