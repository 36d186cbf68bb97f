// ProcessClock: time since the process started, the dynamic loader's part before main included.
#pragma once

namespace skytoss {

/// Milliseconds since the process started.
double msSinceProcessStart();
/// Milliseconds the process had run when the program's own statics were set up, just before main.
double msBeforeMain();
/// Logs once a process how long after its start the first frame was done: "First frame <done> N ms after
/// process start (M ms of them before main)."
void logFirstFrame(const char* done);

}  // namespace skytoss
