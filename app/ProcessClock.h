// ProcessClock: time since the process started, the dynamic loader's part before main included.
#pragma once

namespace skytoss {

/// Milliseconds since the process started.
double msSinceProcessStart();
/// Milliseconds the process had run when the program's own statics were set up, just before main.
double msBeforeMain();

}  // namespace skytoss
