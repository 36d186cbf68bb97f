// UiTexture: RGBA pixels an Image draws.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sky {

/// Pixels of an image widget's texture, 8 bits a channel, rows from the top down.
struct UiTexture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
  bool smooth = true;
  /// Grows with every change of the pixels, so the drawn copy is refreshed.
  uint64_t version = 1;

  /// A texture of the given pixels; ArgumentError when the sizes disagree.
  static std::shared_ptr<UiTexture> fromPixels(int width, int height, std::vector<uint8_t> rgba);
  /// A texture read from a PNG or JPEG file; ContentError naming the file when it cannot be read.
  static std::shared_ptr<UiTexture> fromFile(const std::string& path);
};

}  // namespace sky
