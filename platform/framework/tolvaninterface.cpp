// TolvanInterface: the host's interface object, its default case and the model of a case.
#include "platform/framework/tolvaninterface.h"

#include "platform/framework/case.h"

namespace {
TolvanInterface* g_latest = nullptr;
}

TolvanInterface* TolvanInterface::_get_ppiLatest() {
    return g_latest;
}
void TolvanInterface::_set_ppiLatest(TolvanInterface* latest) {
    g_latest = latest;
}
Model* TolvanInterface::CASEGetModel(Case* c) const {
    return c ? c->GetModel() : nullptr;
}
