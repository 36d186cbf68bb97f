#include "platform/setup/PlatformServices.h"

#include "platform/host/Host.h"

namespace sky {

void installPlatformServices(Host& host) {
  // Each platform module that takes part in the frame is created here, in frame-system order.
  (void)host;
}

}  // namespace sky

namespace sky {

void registerPlatformTypes() {
  // Each platform module registers its types here.
}

}  // namespace sky
