// Distillation columns: the decomposition of a column into its condensers, reboilers,
// pump-arounds and decanters with their streams, and the getters of the column, of those blocks
// and of their streams. Not built yet: a column is walked with its block type and nothing is
// generated for it, and these objects answer no attribute.
#include "corvelint/corvelwrapper.h"

void CorvelWrapper::AddNecessaryColumnUnitOpsAndStreams(const char*) {}

short CorvelWrapper::GetStagedUnitOperationAttribute(const char*, const char*, CTValue*) {
    return 0;
}

short CorvelWrapper::GetNewUnitOperationAttribute(const char*, const char*, CTValue*) {
    return 0;
}

short CorvelWrapper::GetNewStreamAttribute(const char*, const char*, CTValue*) {
    return 0;
}
