// The loadable module xeq/extrabridge.dll: the component's one exported entry.
//
// Nobody reads this copy's call log (a test reads the log of the copy it links in-process), so
// recording starts off here and a large case costs no memory for it.
#include "extractor/extrabridge.h"

namespace {
const bool g_logOff = (extrabridge::SetCallLogEnabled(false), true);
}

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid,
                                                                            void** out) {
    return extrabridge::GetClassObject(clsid, iid, out);
}
