#include "platform/setup/PlatformServices.h"

#include "platform/host/Host.h"
#include "platform/services/Analytics.h"
#include "platform/services/Haptics.h"
#include "platform/services/WallClock.h"
#include "platform/store/DataDir.h"
#include "platform/store/SettingsStore.h"

namespace sky {

void installPlatformServices(Host& host) {
  // Each platform module that takes part in the frame is created here, in frame-system order.
  const std::string dataDir = resolveDataDir(host.options().dataDir);
  SettingsStore::install(host, dataDir);
  WallClock::install(host);
  Analytics::install(host, dataDir);
  Haptics::install(host, std::make_unique<RecordingHaptics>());
}

}  // namespace sky

namespace sky {

void registerPlatformTypes() {
  // Each platform module registers its types here.
}

}  // namespace sky
