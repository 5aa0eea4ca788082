/*
 * Notes when each progress window opens, then marks it shown as the scripted host does.
 */
#include "support/loop_host.h"

namespace tarvik::test {

void CLoopHost::ShowProgressWindow(EProgressWindow window) {
    progressOpened[window] = std::chrono::steady_clock::now();
    CScriptedHost::ShowProgressWindow(window);
}

}  // namespace tarvik::test
