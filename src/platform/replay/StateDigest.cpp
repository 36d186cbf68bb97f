/*
 * Boils a host's game state down to numbers that two runs can compare. transformWritten() folds
 * each write into a running hash, so frameDigest() depends on the order of writes as well as their
 * values, and a transform difference carries on into later frames. frameDigest() joins that hash
 * with the random generator, the settings history and the clock. checkpoint() and objectPaths()
 * both go through watchedObjects(), so the same index means the same object as long as nothing is
 * created or destroyed between the two calls.
 */
#include "platform/replay/StateDigest.h"

#include <algorithm>
#include <cstring>

#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/host/Host.h"
#include "platform/store/SettingsStore.h"

namespace sky {
namespace {

// The result depends on order: folding a and then b generally differs from b and then a.
uint64_t mix(uint64_t h, uint64_t v) {
  h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  return h * 0xff51afd7ed558ccdull;
}

// Copies the exact bit pattern, so even 0.0 and -0.0 count as different values.
uint64_t bits(float f) {
  uint32_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

uint64_t bits(double d) {
  uint64_t b;
  std::memcpy(&b, &d, sizeof b);
  return b;
}

uint64_t mix(uint64_t h, const Vector3& v) { return mix(mix(mix(h, bits(v.x)), bits(v.y)), bits(v.z)); }

uint64_t mix(uint64_t h, const Quaternion& q) {
  return mix(mix(mix(mix(h, bits(q.x)), bits(q.y)), bits(q.z)), bits(q.w));
}

// Folds all four 16-bit quarters together, so the high bits count too. Different hashes can still
// share a result, so equal lanes are strong evidence but no proof of equal state.
uint16_t fold16(uint64_t h) {
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ull;
  h ^= h >> 29;
  return static_cast<uint16_t>(h ^ (h >> 16) ^ (h >> 32) ^ (h >> 48));
}

std::string pathOf(const SceneObject& o) {
  std::string path = o.name();
  for (const Transform* t = o.transform().parent(); t; t = t->parent()) path = t->object().name() + "/" + path;
  return path;
}

}  // namespace

StateDigest::StateDigest(Host& host) : host_(host) {
  // Objects a host makes for itself before the game differ between hosts; the game's come after.
  firstSerial_ = host.runtime().objectsCreated() + 1;
  // What was written before is in the recording's starting settings, not in its history.
  if (SettingsStore* store = host.runtime().service<SettingsStore>()) store->restartWriteHistory();
  host.runtime().setTransformWatcher(this);
}

StateDigest::~StateDigest() {
  // Another digest may have become the watcher since, and it must not be unhooked.
  if (host_.runtime().transformWatcher() == this) host_.runtime().setTransformWatcher(nullptr);
}

// With 5 objects created before the digest, firstSerial_ is 6: serial 6 becomes 1, serial 8
// becomes 3, and the earlier objects all become 0. Hosts that made different numbers of their own
// objects thus still agree.
uint64_t StateDigest::relativeSerial(const SceneObject& o) const {
  return o.serial() >= firstSerial_ ? o.serial() - firstSerial_ + 1 : 0;
}

void StateDigest::transformWritten(const Transform& t) {
  // Pairs of floats per step: this runs for every write while recording.
  const Vector3 p = t.localPosition(), s = t.localScale();
  const Quaternion q = t.localRotation();
  auto pair = [](float a, float b) { return bits(a) | bits(b) << 32; };
  // The object's number fills the upper half and its parent's the lower; a root, or a child of an
  // object from before the digest, has 0 there. The ten floats follow in five pairs.
  uint64_t h = mix(transforms_, relativeSerial(t.object()) << 32 | (t.parent() ? relativeSerial(t.parent()->object()) : 0));
  h = mix(mix(h, pair(p.x, p.y)), pair(p.z, q.x));
  h = mix(mix(h, pair(q.y, q.z)), pair(q.w, s.x));
  transforms_ = mix(h, pair(s.y, s.z));
}

uint64_t StateDigest::frameDigest() const {
  Runtime& rt = host_.runtime();
  const Clock& c = rt.clock();
  const uint64_t random = mix(rt.random().history(), rt.random().draws());
  const SettingsStore* store = rt.service<SettingsStore>();
  const uint64_t settings = store ? store->writeHistory() : 0;
  uint64_t clock = mix(mix(mix(0, static_cast<uint64_t>(c.frameCount)), bits(c.time)), bits(c.unscaledTime));
  clock = mix(mix(mix(clock, bits(c.scale)), static_cast<uint64_t>(host_.physicsSteps())), rt.objectCount());
  // From the lowest bits up, the lanes are transforms, random numbers, settings and clock.
  // differingLanes() names them by this position, so both must change together.
  return static_cast<uint64_t>(fold16(transforms_)) | static_cast<uint64_t>(fold16(random)) << 16 |
         static_cast<uint64_t>(fold16(settings)) << 32 | static_cast<uint64_t>(fold16(clock)) << 48;
}

std::vector<SceneObject*> StateDigest::watchedObjects() const {
  std::vector<SceneObject*> objects;
  for (SceneObject* o : host_.runtime().liveObjects())
    if (o->serial() >= firstSerial_) objects.push_back(o);
  // Sorted by creation, so checkpoints do not depend on the order in which the runtime lists its
  // objects.
  std::sort(objects.begin(), objects.end(), [](const SceneObject* a, const SceneObject* b) { return a->serial() < b->serial(); });
  return objects;
}

ReplayCheckpoint StateDigest::checkpoint() const {
  ReplayCheckpoint c;
  const std::vector<SceneObject*> objects = watchedObjects();
  c.objectHashes.reserve(objects.size());
  for (const SceneObject* o : objects) {
    // Bodies' motion shows in their placement a step later; names and components follow serials.
    const Transform& t = o->transform();
    uint64_t h = mix(relativeSerial(*o), o->activeSelf() ? 1 : 2);
    h = mix(mix(mix(h, t.localPosition()), t.localRotation()), t.localScale());
    c.objectHashes.push_back(fold16(h));
  }
  return c;
}

std::vector<std::string> StateDigest::objectPaths() const {
  std::vector<std::string> paths;
  for (const SceneObject* o : watchedObjects()) paths.push_back(pathOf(*o));
  return paths;
}

std::string StateDigest::differingLanes(uint64_t recorded, uint64_t actual) {
  static const char* const names[] = {"transforms", "random numbers", "settings store", "clock or object count"};
  std::string out;
  for (int lane = 0; lane < 4; ++lane) {
    // For 0x0001000200030004 against 0x0001000200FF0004 only lane 1 differs, 0x0003 against
    // 0x00FF, and the answer is "random numbers".
    if (((recorded >> (16 * lane)) & 0xFFFF) == ((actual >> (16 * lane)) & 0xFFFF)) continue;
    if (!out.empty()) out += ", ";
    out += names[lane];
  }
  return out;
}

}  // namespace sky
