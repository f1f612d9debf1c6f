// SIGTERM and SIGINT as a request to quit. The handler only notes the signal; the main loop
// polls it once per frame and quits the normal way, so the game hears OnApplicationQuit and the
// save store reaches disk. A second signal while the first is pending ends the process at once
// (a run that no longer steps its frames can still be stopped).
#pragma once

namespace engine {

void InstallQuitSignals();
// The signal received since the last call (SIGTERM or SIGINT), or 0.
int TakeQuitSignal();

}  // namespace engine
