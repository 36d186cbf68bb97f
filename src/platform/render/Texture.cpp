#include "platform/render/Texture.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/core/Errors.h"

namespace sky {
namespace {

// The image decoder is compiled here, held to what the content needs: PNG only (the JPEG reader of this
// decoder version overruns a table on crafted files), and no single
// allocation past what the largest allowed image takes, so a compressed stream that inflates for ever
// is refused rather than followed.
constexpr size_t kMaxDecodeBytes = size_t(Texture::maxPixels) * 8 + (size_t(1) << 20);

void* boundedMalloc(size_t n) { return n > kMaxDecodeBytes ? nullptr : std::malloc(n); }
void* boundedRealloc(void* p, size_t n) { return n > kMaxDecodeBytes ? nullptr : std::realloc(p, n); }
// The decoder copies zero bytes from or to a buffer it has not allocated yet (an empty data chunk):
// harmless, but undefined for memcpy itself.
void* copyBytes(void* to, const void* from, size_t n) { return n ? std::memcpy(to, from, n) : to; }

}  // namespace
}  // namespace sky

#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_HDR
#define STBI_NO_LINEAR
#define STBI_MAX_DIMENSIONS 65536  // past our own limit, so the header is read and refused with its size
#define STBI_MALLOC(n) sky::boundedMalloc(n)
#define STBI_REALLOC(p, n) sky::boundedRealloc(p, n)
#define STBI_FREE(p) std::free(p)
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define memcpy sky::copyBytes
#include <stb/stb_image.h>
#undef memcpy

namespace sky {

namespace {
std::atomic<uint64_t> g_nextId{1};
}

Texture::Texture(int width, int height, std::vector<uint8_t> rgba, std::string name)
    : width_(width), height_(height), rgba_(std::move(rgba)), name_(std::move(name)), id_(g_nextId++) {
  if (width <= 0 || height <= 0 || rgba_.size() != static_cast<size_t>(width) * height * 4)
    throw ArgumentError("Texture '" + name_ + "' needs " + std::to_string(width) + "x" + std::to_string(height) +
                        " RGBA pixels.");
}

std::shared_ptr<Texture> Texture::solid(Color c, int width, int height) {
  auto byte = [](float v) { return static_cast<uint8_t>(v <= 0 ? 0 : v >= 1 ? 255 : v * 255.0f + 0.5f); };
  std::vector<uint8_t> px(static_cast<size_t>(width) * height * 4);
  for (size_t i = 0; i < px.size(); i += 4) {
    px[i] = byte(c.r);
    px[i + 1] = byte(c.g);
    px[i + 2] = byte(c.b);
    px[i + 3] = byte(c.a);
  }
  return std::make_shared<Texture>(width, height, std::move(px), "solid");
}

namespace {
// The decoder keeps its last reason in one variable and returns some failures without setting it: the
// reason is cleared before each call, and a failure without one says so in our own words.
void clearDecodeReason() { stbi__g_failure_reason = nullptr; }
std::string decodeReason() {
  const char* r = stbi__g_failure_reason;
  return r && *r ? r : "the image data is damaged or cut short";
}
}  // namespace

std::shared_ptr<Texture> Texture::decode(const uint8_t* bytes, size_t size, const std::string& name) {
  // Only the format the content ships, and only after the header's size has been read and bounded:
  // the decoder would otherwise allocate whatever a header claims.
  static const uint8_t png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (size < 8 || std::memcmp(bytes, png, 8) != 0) throw ContentError("Texture '" + name + "' is not a PNG image.");
  if (size > maxFileBytes)
    throw ContentError("Texture '" + name + "' is " + std::to_string(size) + " bytes, more than " +
                       std::to_string(maxFileBytes) + ".");
  int w = 0, h = 0, n = 0;
  clearDecodeReason();
  if (!stbi_info_from_memory(bytes, static_cast<int>(size), &w, &h, &n))
    throw ContentError("Texture '" + name + "' cannot be decoded: " + decodeReason() + ".");
  if (w <= 0 || h <= 0 || w > maxSide || h > maxSide || int64_t(w) * h > maxPixels)
    throw ContentError("Texture '" + name + "' is " + std::to_string(w) + " x " + std::to_string(h) +
                       " pixels, past the limit of " + std::to_string(maxSide) + " on a side and " +
                       std::to_string(maxPixels) + " in all.");
  clearDecodeReason();
  uint8_t* px = stbi_load_from_memory(bytes, static_cast<int>(size), &w, &h, &n, 4);
  if (!px) throw ContentError("Texture '" + name + "' cannot be decoded: " + decodeReason() + ".");
  std::vector<uint8_t> data(px, px + static_cast<size_t>(w) * h * 4);
  stbi_image_free(px);
  return std::make_shared<Texture>(w, h, std::move(data), name);
}

std::shared_ptr<Texture> Texture::load(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) throw ContentError("Texture file '" + path + "' cannot be opened.");
  const std::streamoff size = in.tellg();
  if (size < 0 || static_cast<uint64_t>(size) > maxFileBytes)
    throw ContentError("Texture file '" + path + "' is larger than " + std::to_string(maxFileBytes) + " bytes.");
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), size);
  bytes.resize(static_cast<size_t>(in.gcount()));
  return decode(bytes.data(), bytes.size(), path);
}

void Texture::setPixels(int width, int height, std::vector<uint8_t> rgba) {
  if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4)
    throw ArgumentError("Texture '" + name_ + "' needs " + std::to_string(width) + "x" + std::to_string(height) +
                        " RGBA pixels.");
  width_ = width;
  height_ = height;
  rgba_ = std::move(rgba);
  ++version_;
}

}  // namespace sky
