/*
 * Keeps the textures of a 2D overlay by id and runs the painters that draw into it. A texture's
 * pixels are either a copy held here or a view of memory that its owner may release at any time;
 * fill() and point() switch an entry between the two. Each change raises the entry's version, and
 * uploaded() uses that number to drop a copy once it has been taken over. Painters run in the
 * order they were added.
 */
#include "platform/render/Overlay.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>

#include "platform/core/Errors.h"

namespace sky {

struct Overlay::Textures {
  mutable std::unordered_map<OverlayTextureId, TextureData> byId;
  // Ids count up and are not reused after a destroy, so an old id finds nothing rather than a
  // newer texture.
  OverlayTextureId next = 1;
};

Overlay::Overlay() : textures_(std::make_unique<Textures>()) {}

// Defined here because the unique_ptr can only delete Textures where the type is complete.
Overlay::~Overlay() = default;

static void checkSize(int width, int height) {
  if (width <= 0 || height <= 0)
    throw ArgumentError("Overlay texture size " + std::to_string(width) + "x" + std::to_string(height) +
                        " is not positive.");
}

static void fill(Overlay::TextureData& t, int width, int height, const uint8_t* rgba) {
  // Checked before any field changes, so a bad size leaves an existing texture as it was.
  checkSize(width, height);
  t.width = width;
  t.height = height;
  t.channels = 4;
  // Starts as opaque white, which is what a null `rgba` leaves. A 2 x 3 texture takes 24 bytes.
  auto px = std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(width) * height * 4, 255);
  if (rgba) std::memcpy(px->data(), rgba, px->size());
  t.copy = std::move(px);
  t.owner.reset();
  t.view = nullptr;
  ++t.version;
}

static void point(Overlay::TextureData& t, int width, int height, std::weak_ptr<const void> owner,
                  const uint8_t* pixels, int channels) {
  checkSize(width, height);
  if (channels != 1 && channels != 4)
    throw ArgumentError("Overlay texture of " + std::to_string(channels) + " channels.");
  t.width = width;
  t.height = height;
  t.channels = channels;
  t.copy.reset();
  // Only a weak reference is kept: the view does not prolong the life of the pixels.
  t.owner = std::move(owner);
  t.view = pixels;
  ++t.version;
}

OverlayTextureId Overlay::createTexture(int width, int height, const uint8_t* rgba, bool smooth) {
  TextureData t;
  t.smooth = smooth;
  // Runs before an id is taken, so a size that throws uses up no id.
  fill(t, width, height, rgba);
  OverlayTextureId id = textures_->next++;
  textures_->byId.emplace(id, std::move(t));
  return id;
}

void Overlay::updateTexture(OverlayTextureId id, int width, int height, const uint8_t* rgba) {
  auto it = textures_->byId.find(id);
  if (it == textures_->byId.end()) throw ArgumentError("Overlay has no texture " + std::to_string(id) + ".");
  fill(it->second, width, height, rgba);
}

OverlayTextureId Overlay::createTextureView(int width, int height, std::weak_ptr<const void> owner,
                                           const uint8_t* pixels, int channels, bool smooth) {
  TextureData t;
  t.smooth = smooth;
  point(t, width, height, std::move(owner), pixels, channels);
  OverlayTextureId id = textures_->next++;
  textures_->byId.emplace(id, std::move(t));
  return id;
}

void Overlay::updateTextureView(OverlayTextureId id, int width, int height, std::weak_ptr<const void> owner,
                                const uint8_t* pixels, int channels) {
  auto it = textures_->byId.find(id);
  if (it == textures_->byId.end()) throw ArgumentError("Overlay has no texture " + std::to_string(id) + ".");
  point(it->second, width, height, std::move(owner), pixels, channels);
}

std::shared_ptr<const uint8_t> Overlay::pixels(OverlayTextureId id) const {
  const TextureData* t = texture(id);
  if (!t) return nullptr;
  // The result shares ownership of the whole buffer while pointing at its bytes, so they stay
  // valid for the caller even if uploaded() drops the copy meanwhile.
  if (t->copy) return {t->copy, t->copy->data()};
  std::shared_ptr<const void> owner = t->owner.lock();
  // Null means there are no bytes to read now: the owner has gone, or the copy was dropped after
  // its upload.
  if (!owner || !t->view) return nullptr;
  return {owner, t->view};
}

void Overlay::uploaded(OverlayTextureId id, uint64_t version) const {
  auto it = textures_->byId.find(id);
  // If version 3 was uploaded but an update has since made it 4, the copy stays, as the new pixels
  // are still to be taken.
  if (it != textures_->byId.end() && it->second.version == version) it->second.copy.reset();
}

// An unknown id is ignored here, whereas updates and textureSize() throw for one.
void Overlay::destroyTexture(OverlayTextureId id) { textures_->byId.erase(id); }

Vector2 Overlay::textureSize(OverlayTextureId id) const {
  const TextureData* t = texture(id);
  if (!t) throw ArgumentError("Overlay has no texture " + std::to_string(id) + ".");
  return {static_cast<float>(t->width), static_cast<float>(t->height)};
}

const Overlay::TextureData* Overlay::texture(OverlayTextureId id) const {
  auto it = textures_->byId.find(id);
  return it == textures_->byId.end() ? nullptr : &it->second;
}

std::vector<OverlayTextureId> Overlay::textureIds() const {
  std::vector<OverlayTextureId> ids;
  // The map is unordered, so the ids come in no particular order.
  for (auto& [id, t] : textures_->byId) ids.push_back(id);
  return ids;
}

int Overlay::addPainter(std::function<void(Overlay&)> paint) {
  painters_.emplace_back(nextPainter_, std::move(paint));
  return nextPainter_++;
}

void Overlay::removePainter(int id) {
  std::erase_if(painters_, [id](auto& p) { return p.first == id; });
}

void Overlay::paint() {
  // A painter may remove itself while painting.
  auto snapshot = painters_;
  // Changes to the list take effect at the next paint: a painter removed by an earlier one still
  // runs this time, and one added now waits.
  for (auto& [id, fn] : snapshot) fn(*this);
}

}  // namespace sky
