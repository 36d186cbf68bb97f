// Fetching the GL functions of the current context (desktop), for the renderer and the editor.
#pragma once

namespace sky::gl {

/// Fetches every GL 3.3 core function from the current context's driver, and returns the context's GL
/// version as major * 10 + minor (33 for 3.3), or 0 when there is no current context.
int load();

}  // namespace sky::gl
