// Where a host keeps its save data.
#pragma once
#include <string>

namespace sky {

/// `requested` when set; otherwise a fresh folder under this process's temporary folder, so a host
/// started without a data dir (tests) never touches a player's saves. The temporary folder goes at exit.
std::string resolveDataDir(const std::string& requested);

}  // namespace sky
