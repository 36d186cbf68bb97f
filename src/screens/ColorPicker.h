// ColorPicker: announces new skin and hair textures to every subscriber through two class-wide events.
#pragma once
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/Component.h"

namespace sky {
class Image;
class Texture;
class TypeRegistry;
}  // namespace sky

namespace skytoss {

/// A character-customisation hook. Its two operations do nothing yet, so neither event is raised by the game.
class ColorPicker : public sky::Component {
  SKY_COMPONENT(ColorPicker)

 public:
  /// A handler of a new texture.
  using ChangeEvent = std::function<void(std::shared_ptr<sky::Texture> newTexture)>;

  /// Handlers called in subscription order; each subscription has an id that removes it.
  class ChangeEventList {
   public:
    /// Adds a handler after the existing ones; returns its id.
    int add(ChangeEvent handler) {
      handlers_.emplace_back(++lastId_, std::move(handler));
      return lastId_;
    }
    /// Removes the subscription with this id; unknown ids are ignored.
    void remove(int id) {
      std::erase_if(handlers_, [id](const auto& h) { return h.first == id; });
    }
    /// Calls every handler; one added or removed meanwhile takes effect at the next raise.
    void raise(const std::shared_ptr<sky::Texture>& newTexture) const {
      const auto snapshot = handlers_;
      for (const auto& h : snapshot) h.second(newTexture);
    }
    size_t size() const { return handlers_.size(); }

   private:
    std::vector<std::pair<int, ChangeEvent>> handlers_;
    int lastId_ = 0;
  };

  static ChangeEventList SkinChangeEvent;
  static ChangeEventList HairChangeEvent;

  /// A texture reference; nothing reads it.
  std::shared_ptr<sky::Texture> currentSkin;

  /// Receives the image of a chosen skin; does nothing.
  void SendColor(const sky::Ref<sky::Image>& image);
  /// Receives the image of a chosen hair colour; does nothing.
  void SendHairColor(const sky::Ref<sky::Image>& image);

  static void registerType(sky::TypeRegistry& r);
};

inline ColorPicker::ChangeEventList ColorPicker::SkinChangeEvent;
inline ColorPicker::ChangeEventList ColorPicker::HairChangeEvent;

}  // namespace skytoss
