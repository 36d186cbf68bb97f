/*
 * Builds textures from raw pixels or from image files, with the file path ending in the same size
 * check as the pixel one. The image decoder is compiled into this unit with internal linkage and
 * reads PNG and JPEG only.
 */
#include "platform/ui/UiTexture.h"

#include "platform/core/Errors.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace sky {

std::shared_ptr<UiTexture> UiTexture::fromPixels(int width, int height, std::vector<uint8_t> rgba) {
  // Widened before multiplying, so large sizes do not overflow int.
  if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
    throw ArgumentError("UiTexture of " + std::to_string(width) + "x" + std::to_string(height) + " given " +
                        std::to_string(rgba.size()) + " bytes of pixels.");
  auto t = std::make_shared<UiTexture>();
  t->width = width;
  t->height = height;
  t->rgba = std::move(rgba);
  return t;
}

std::shared_ptr<UiTexture> UiTexture::fromFile(const std::string& path) {
  int w = 0, h = 0, n = 0;
  // The final 4 asks for RGBA whatever the file holds; n receives the file's own channel count.
  unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
  if (!data) throw ContentError("Image file '" + path + "' cannot be read: " + stbi_failure_reason());
  // The decoder's buffer is copied, then released with the decoder's own free function.
  std::vector<uint8_t> px(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  stbi_image_free(data);
  return fromPixels(w, h, std::move(px));
}

}  // namespace sky
