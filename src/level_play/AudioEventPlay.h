// AudioEventPlay: plays a clip on the shared effects source when an animation or control event asks.
#pragma once
#include <memory>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"

namespace sky {
class TypeRegistry;
}  // namespace sky

namespace skytoss {

/// A receiver of authored events; no fields.
class AudioEventPlay : public sky::Component {
  SKY_COMPONENT(AudioEventPlay)

 public:
  /// Plays `clip` once on AudioManager.instance's fxSource.
  void playTheClip(const std::shared_ptr<sky::AudioClip>& clip);
  /// Same, for a clip named by its content path (what events and controls can pass).
  void playTheClip(const std::string& clipPath);

  /// Registers the type with its authored fields and callable methods.
  static void registerType(sky::TypeRegistry& r);
};

}  // namespace skytoss
