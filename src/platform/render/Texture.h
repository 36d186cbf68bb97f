// Texture: RGBA pixels that materials, the sky and particles sample; shared between materials.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/Color.h"

namespace sky {

/// An image in RGBA, 8 bits a channel, rows from the top of the image down.
class Texture {
 public:
  /// The largest image the content may hold: on a side, in pixels, and as a file.
  static constexpr int maxSide = 8192;
  static constexpr int64_t maxPixels = int64_t(4096) * 4096;
  static constexpr size_t maxFileBytes = size_t(64) << 20;

  Texture(int width, int height, std::vector<uint8_t> rgba, std::string name = {});
  /// A texture of one colour.
  static std::shared_ptr<Texture> solid(Color c, int width = 1, int height = 1);
  /// Decodes a PNG file; ContentError naming the path when it cannot.
  static std::shared_ptr<Texture> load(const std::string& path);
  /// Decodes a PNG held in memory, within the limits above; ContentError naming `name` when it cannot.
  static std::shared_ptr<Texture> decode(const uint8_t* bytes, size_t size, const std::string& name);

  int width() const { return width_; }
  int height() const { return height_; }
  const std::string& name() const { return name_; }
  const std::vector<uint8_t>& pixels() const { return rgba_; }
  /// Replaces the pixels; the renderer uploads them again.
  void setPixels(int width, int height, std::vector<uint8_t> rgba);
  /// Linear filtering (default) or nearest.
  bool smooth = true;
  /// Grows with each change of the pixels.
  uint64_t version() const { return version_; }
  /// Unique for the process, so backends can cache per texture.
  uint64_t id() const { return id_; }

 private:
  int width_, height_;
  std::vector<uint8_t> rgba_;
  std::string name_;
  uint64_t version_ = 1;
  uint64_t id_;
};

}  // namespace sky
