// CameraLookAt: a marker component scenes may carry; it does nothing.
#pragma once
#include "platform/core/Component.h"

namespace sky {

/// No fields, no behaviour.
class CameraLookAt : public Component {
  SKY_COMPONENT(CameraLookAt)
};

}  // namespace sky
