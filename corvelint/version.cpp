// The library's version text, for hosts that want to show it.
extern "C" const char* CorvelintVersion() {
    return CORVELINT_VERSION;
}
