#include "app/Commands.h"

#include <cstdio>
#include <cstdlib>

#include "platform/core/Log.h"

namespace skytoss {

void applyCommon(CommonOptions& common) {
  sky::Log::setPrintLevel(sky::Log::parseLevel(common.logLevel));
  if (common.dataDir.empty()) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (xdg && *xdg) common.dataDir = std::string(xdg) + "/skytoss";
    else if (home && *home) common.dataDir = std::string(home) + "/.local/share/skytoss";
    else common.dataDir = ".skytoss";
  }
}

int runPlay(const CommonOptions&, const PlayOptions&) {
  std::puts("skytoss play: not available yet.");
  return 0;
}

int runAutoplay(const CommonOptions&, const AutoplayOptions&) {
  std::puts("skytoss autoplay: not available yet.");
  return 0;
}

int runCheck(const CommonOptions&) {
  std::puts("skytoss check: not available yet.");
  return 0;
}

int runAuthor(const CommonOptions&, const AuthorOptions&) {
  std::puts("skytoss author: not available yet.");
  return 0;
}

}  // namespace skytoss
