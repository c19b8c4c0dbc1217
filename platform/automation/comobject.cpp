// The live-object count of the automation objects, which tests read to prove nothing leaks.
#include <atomic>

#include "platform/automation/unknwn.h"

namespace {

std::atomic<LONG> g_alive{0};

}  // namespace

LONG ComObjectsAlive() {
    return g_alive.load();
}
void ComObjectCreated() {
    ++g_alive;
}
void ComObjectDestroyed() {
    --g_alive;
}
