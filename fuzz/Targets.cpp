// The fuzz targets: scene text, templates and typed assets (with every game type registered), the
// JSON reader against nlohmann's, the JSON array helper, the saved timestamp, meshes, clips,
// controllers, WAV sounds and images.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "FuzzTargets.h"
#include "game/Game.h"
#include "platform/animation/AnimationClip.h"
#include "platform/animation/AnimationController.h"
#include "platform/audio/AudioClip.h"
#include "platform/content/ContentLibrary.h"
#include "JsonParseInternal.h"
#include "JsonTreeInternal.h"
#include "platform/content/SceneFile.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/render/FontFile.h"
#include "platform/render/RenderTypes.h"
#include "platform/render/Texture.h"
#include "platform/replay/ReplayFile.h"
#include "platform/services/TelemetryEvent.h"
#include "progression/LocalTimeStamp.h"
#include "progression/UpgradeConfigScriptableObject.h"
#include "progression/UpgradeData.h"
#include "screens/JsonUtilityArrays.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_truetype.h>  // the rasteriser itself is compiled once, in the renderer
#pragma GCC diagnostic pop

namespace fs = std::filesystem;

namespace skytoss::fuzz {

namespace {

// Each target feeds the fuzzer's bytes to one reader, swallows the project's own errors and lets
// anything else escape as a finding. Most readers take the bytes from memory; the template and
// asset targets first write them into a temporary copy of the content, because their loaders open
// files. The JSON target instead parses the text with two readers and aborts when they disagree.
// The table at the end gives each target its name. This conversion passes the size along, so NUL
// bytes survive, which the JSON comparison depends on.
std::string text(const uint8_t* data, size_t size) { return {reinterpret_cast<const char*>(data), size}; }

/// A copy of the shipped content in a temporary folder, made once: references in fuzzed files find
/// real templates and assets, and the fuzzed file itself is written into it.
const fs::path& contentCopy() {
  static const fs::path dir = [] {
    // mkdtemp writes the final name over the X characters, so the pattern has to be a writable
    // string.
    std::string pattern = (fs::temp_directory_path() / "skytoss-fuzz-XXXXXX").string();
    fs::path d = ::mkdtemp(pattern.data());
    fs::copy(SKYTOSS_SOURCE_CONTENT, d / "content", fs::copy_options::recursive);
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(contentCopy(), ec);
    });
    return d;
  }();
  return dir;
}

std::string contentDir() { return (contentCopy() / "content").string(); }

void writeContentFile(const std::string& rel, const uint8_t* data, size_t size) {
  // A new file each time: truncating one that holds data makes the file system write it out on close,
  // which cost more than the reading.
  const fs::path file = contentCopy() / "content" / rel;
  std::error_code ec;
  fs::remove(file, ec);
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

/// Runs `f`; a content error (or another error of our own types, which the host catches) is the
/// reader doing its job.
template <class F>
void expectingContentErrors(F&& f) {
  // Clears what earlier inputs logged, so messages do not pile up over a long run.
  sky::Log::clear();
  try {
    f();
  } catch (const sky::Error&) {
  }
}

void scene(const uint8_t* data, size_t size) {
  registerAllTypes();
  static sky::Runtime rt;
  static sky::ContentLibrary lib(rt, contentDir());
  expectingContentErrors([&] { sky::validateDocument(rt, sky::SceneDocument::parse(text(data, size), "fuzz.json"), lib); });
  // What the check created and destroyed is freed at the end of a frame: without one the runtime kept
  // every input's objects, and the leak check ran after each input.
  rt.runEndOfFrame();
}

void templateFile(const uint8_t* data, size_t size) {
  registerAllTypes();
  writeContentFile("templates/fuzz.json", data, size);
  // A new runtime and library for each input, because the file keeps its name while its content
  // changes: nothing loaded from an earlier input can stand in for this one.
  sky::Runtime rt;
  sky::ContentLibrary lib(rt, contentDir());
  expectingContentErrors([&] { lib.loadTemplate("templates/fuzz.json"); });
}

void typedAsset(const uint8_t* data, size_t size) {
  registerAllTypes();
  writeContentFile("fuzz.json", data, size);
  sky::content::JsonTree tree;
  const sky::RecordType* rec = nullptr;
  if (tree.parse(text(data, size)) && tree.root().isObject())
    if (auto t = tree.root().find("type"); t.valid() && t.isString()) rec = sky::types().findRecord(t.string());
  // One runtime and library for every input (making them was most of an input's cost); the cache is
  // emptied so each input is read as the first.
  static sky::Runtime rt;
  static sky::ContentLibrary lib(rt, contentDir());
  lib.assets().clear();
  // Read as the type it names, or as the upgrade catalogue when it names none.
  const std::type_index type = rec && rec->isAsset ? rec->type : std::type_index(typeid(UpgradeConfigScriptableObject));
  expectingContentErrors([&] { lib.assets().load("fuzz.json", type); });
  lib.assets().clear();
  rt.runEndOfFrame();
}

// ---- the JSON reader against nlohmann's ----

[[noreturn]] void mismatch(const char* what) {
  std::fprintf(stderr, "JSON readers disagree: %s\n", what);
  // Aborts rather than throws, so no handler can swallow the disagreement and libFuzzer keeps the
  // input as a crash.
  std::abort();
}

// Searches depth first and stops at the first hit, so [1, [1e999]] is found through the inner
// array.
bool hasInfinity(sky::content::JsonRef r) {
  if (r.kind() == sky::content::NodeKind::Float && !std::isfinite(r.number())) return true;
  for (sky::content::JsonRef c : r)
    if (hasInfinity(c)) return true;
  return false;
}

void same(sky::content::JsonRef ours, const nlohmann::json& theirs) {
  using sky::content::NodeKind;
  switch (ours.kind()) {
    case NodeKind::Null:
      if (!theirs.is_null()) mismatch("null");
      return;
    case NodeKind::Bool:
      if (!theirs.is_boolean() || theirs.get<bool>() != ours.boolean()) mismatch("boolean");
      return;
    case NodeKind::Integer:
      // nlohmann's is_number_integer is also true for its unsigned numbers, so a plain 5 passes
      // here even though nlohmann stores it as unsigned.
      if (!theirs.is_number_integer() || theirs.get<int64_t>() != ours.integer()) mismatch("integer");
      return;
    case NodeKind::Unsigned:
      if (!theirs.is_number_unsigned() || theirs.get<uint64_t>() != ours.unsignedValue()) mismatch("unsigned");
      return;
    case NodeKind::Float:
      // The comparison is exact: two readers that round the same digits to neighbouring doubles
      // count as a mismatch.
      if (!theirs.is_number_float() || theirs.get<double>() != ours.number()) mismatch("number");
      return;
    case NodeKind::String:
      if (!theirs.is_string() || theirs.get_ref<const std::string&>() != ours.string()) mismatch("string");
      return;
    case NodeKind::Array: {
      // Comparing sizes first also keeps the index below in range, as nlohmann does not check it.
      if (!theirs.is_array() || theirs.size() != ours.size()) mismatch("array size");
      size_t i = 0;
      for (sky::content::JsonRef e : ours) same(e, theirs[i++]);
      return;
    }
    case NodeKind::Object: {
      // With equal sizes, finding each of our keys on the other side is enough to match the
      // members. For a repeated key nlohmann keeps one member with the last value, so
      // {"a":1,"a":2} has to come out as a single "a" of 2 here too.
      if (!theirs.is_object() || theirs.size() != ours.size()) mismatch("object size");
      for (sky::content::JsonRef m : ours) {
        auto it = theirs.find(std::string(m.key()));
        if (it == theirs.end()) mismatch("member");
        same(m, *it);
      }
      return;
    }
  }
}

void jsonReader(const uint8_t* data, size_t size) {
  const std::string t = text(data, size);
  sky::content::JsonTree ours;
  const bool oursOk = ours.parse(t);
  // Passing false makes nlohmann return a discarded value instead of throwing. Text that tooDeep
  // objects to is never given to it and counts as refused, so our reader is expected to refuse it
  // as well.
  const nlohmann::json theirs = sky::content::tooDeep(t).empty() ? nlohmann::json::parse(t, nullptr, false)
                                                                  : nlohmann::json(nlohmann::json::value_t::discarded);
  const bool theirsOk = !theirs.is_discarded();
  if (oursOk && !theirsOk) {
    // Ours reads a number past the range of a double as infinity; nlohmann refuses it.
    if (!hasInfinity(ours.root())) mismatch("only ours accepts");
    return;
  }
  if (!oursOk && theirsOk) {
    // nlohmann skips a leading byte order mark (content files have none) and takes a NUL byte for the
    // end of the text: ours must then read the text before the NUL alike.
    if (t.rfind("\xEF\xBB\xBF", 0) == 0) return;
    // For "{}" followed by a NUL and junk, nlohmann accepts the "{}". Our reader is then run again
    // on those two characters, and the trees must match.
    const size_t nul = t.find('\0');
    if (nul == std::string::npos) mismatch("only nlohmann accepts");
    sky::content::JsonTree before;
    if (!before.parse(t.substr(0, nul))) mismatch("only nlohmann accepts the text before a NUL");
    same(before.root(), theirs);
    return;
  }
  // When both refuse the text they agree, and there is nothing to compare.
  if (oursOk) same(ours.root(), theirs);
}

// ---- the rest ----

void jsonArrays(const uint8_t* data, size_t size) {
  const std::string t = text(data, size);
  registerAllTypes();
  // Each element type has its own guard, because an error thrown for one would otherwise skip the
  // types after it.
  expectingContentErrors([&] { JsonUtilityArrays::FromJson<int>(t); });
  expectingContentErrors([&] { JsonUtilityArrays::FromJson<float>(t); });
  expectingContentErrors([&] { JsonUtilityArrays::FromJson<std::string>(t); });
  expectingContentErrors([&] { JsonUtilityArrays::FromJson<sky::Vector3>(t); });
  expectingContentErrors([&] { JsonUtilityArrays::FromJson<UpgradeData>(t); });
}

void timestamp(const uint8_t* data, size_t size) {
  expectingContentErrors([&] {
    // Decoding is reached only with a stamp the parser accepted. Its result is dropped, as the
    // target looks for crashes and foreign exceptions, not for values.
    const int64_t stamp = LocalTimeStamp::parse(text(data, size), "LAST_ACTIVE_TIME");
    (void)LocalTimeStamp::decodeToLocalTicks(stamp);
  });
}

void mesh(const uint8_t* data, size_t size) {
  expectingContentErrors([&] { sky::parseMeshFile(text(data, size), "fuzz.mesh"); });
}

void clip(const uint8_t* data, size_t size) {
  expectingContentErrors([&] { sky::AnimationClip::fromJson(text(data, size), "fuzz.clip"); });
}

void controller(const uint8_t* data, size_t size) {
  static const auto known = std::make_shared<sky::AnimationClip>();
  // Lets the fuzzed text steer the lookup through the path it names: "missing" gives null, "bad"
  // throws, and other paths give the shared clip. A path with both words gives null, since
  // "missing" is tested first.
  const auto resolve = [](const std::string& path) -> std::shared_ptr<sky::AnimationClip> {
    if (path.find("missing") != std::string::npos) return nullptr;
    if (path.find("bad") != std::string::npos) throw sky::ContentError(path + ": not a clip.");
    return known;
  };
  expectingContentErrors([&] { sky::AnimationController::fromJson(text(data, size), "fuzz.json", resolve); });
}

void wav(const uint8_t* data, size_t size) {
  // The reader takes a vector, so the bytes are copied out of the fuzzer's buffer.
  expectingContentErrors([&] { sky::AudioClip::fromWav("fuzz.wav", std::vector<uint8_t>(data, data + size)); });
}

void image(const uint8_t* data, size_t size) {
  expectingContentErrors([&] { sky::Texture::decode(data, size, "fuzz.png"); });
}

/// A font the check passes is rasterised as the game's text does: the check must leave the
/// rasteriser nothing to read outside the file.
void font(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  try {
    sky::checkFontFile(bytes.data(), bytes.size(), "fuzz.ttf");
  } catch (const sky::ContentError&) {
    return;
  }
  stbtt_fontinfo info;
  if (!stbtt_InitFont(&info, bytes.data(), 0)) std::abort();  // the check passed what the rasteriser refuses
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  std::vector<unsigned char> alpha(256 * 256);
  std::vector<stbtt_packedchar> packed(224 + 2);
  stbtt_pack_context pc;
  if (!stbtt_PackBegin(&pc, alpha.data(), 256, 256, 0, 1, nullptr)) return;
  stbtt_PackFontRange(&pc, bytes.data(), 0, 24.0f, 32, 224, packed.data());
  stbtt_PackFontRange(&pc, bytes.data(), 0, 24.0f, 0x2022, 1, packed.data() + 224);
  stbtt_PackFontRange(&pc, bytes.data(), 0, 24.0f, 0x20AC, 1, packed.data() + 225);
  stbtt_PackEnd(&pc);
}

/// The replay reader, both ways: strict, and as the replay command reads a recording that may end
/// early. What it reads is written again and must read back to the same bytes.
void replay(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  expectingContentErrors([&] { sky::Replay::decode(bytes, "fuzz.skyreplay"); });
  expectingContentErrors([&] {
    const sky::Replay r = sky::Replay::decode(bytes, "fuzz.skyreplay", true);
    const std::string again = r.encode();
    if (sky::Replay::decode(again, "again").encode() != again) {
      std::fprintf(stderr, "a replay read back differs from what was written\n");
      std::abort();
    }
  });
}

// A batch a player's client posts: refused with a reason or read whole, never anything else.
void telemetryBatch(const uint8_t* data, size_t size) {
  sky::TelemetryBatch batch;
  std::string error;
  if (!sky::readTelemetryBatch(text(data, size), 1893456000000LL, batch, error)) {
    if (error.empty() || !batch.events.empty()) std::abort();
    return;
  }
  if (batch.events.empty() || batch.events.size() > sky::TelemetryLimits::maxEvents) std::abort();
  for (size_t i = 0; i < batch.events.size(); ++i) {
    const sky::StoredEvent& e = batch.events[i];
    if (!sky::isTelemetryEvent(e.event) || (i > 0 && e.seq <= batch.events[i - 1].seq)) std::abort();
    if (!nlohmann::json::parse(e.data, nullptr, false).is_object()) std::abort();
    int64_t ms = 0;
    if (!sky::parseTelemetryTime(e.time, ms) || sky::telemetryTimeText(ms) != e.time) std::abort();
  }
}

}  // namespace

const std::vector<Target>& targets() {
  static const std::vector<Target> all = {
      {"scene", scene},         {"template", templateFile}, {"asset", typedAsset}, {"json", jsonReader},
      {"json_array", jsonArrays}, {"timestamp", timestamp}, {"mesh", mesh},        {"clip", clip},
      {"controller", controller}, {"wav", wav},             {"image", image},
      {"font", font},           {"replay", replay},         {"telemetry_batch", telemetryBatch},
  };
  return all;
}

const Target* findTarget(const std::string& name) {
  // Names must match exactly, including case.
  for (const Target& t : targets())
    if (name == t.name) return &t;
  return nullptr;
}

}  // namespace skytoss::fuzz
