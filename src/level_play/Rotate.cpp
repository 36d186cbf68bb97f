#include "level_play/Rotate.h"

#include "platform/core/Transform.h"
#include "platform/time/Time.h"

namespace sky {

void Rotate::onFrame() { transform().rotate(Vector3(0, Speed * Time::delta(), 0), Space::Self); }

}  // namespace sky
