/*
 * Turns the JSON text of a mesh file into a MeshData, and declares the renderer's authored types
 * and file loaders. parseMeshFile parses the text and reads it through a MeshReader, whose helpers
 * report a refused value by throwing a ContentError that names the mesh and the field. A file
 * takes one of two routes, a named shape passed to the mesh builders or explicit vertex and index
 * lists, and both meet again for blend shapes and the final consistency checks.
 * registerRenderTypes fills the type registry once, and the ".mesh" loader it installs reads a
 * file whole and passes it to parseMeshFile.
 */
#include "platform/render/RenderTypes.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/content/AssetStore.h"
#include "JsonParseInternal.h"
#include "platform/content/TypeRegistry.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshBuilders.h"
#include "platform/render/MeshView.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/WorldText.h"

namespace sky {

namespace {

using nlohmann::json;

// Bounds of what a mesh file may ask for: far past any shipped mesh, well short of exhausting memory.
constexpr int kMaxSegments = 1024;
constexpr int kMaxCells = 1024;
// 1,048,576 entries. The bound holds for each list by itself, so positions, normals, uvs and the
// delta lists of a blend shape may each be that long.
constexpr size_t kMaxVertices = 1 << 20;
// Three indices for each of 1,048,576 triangles.
constexpr size_t kMaxIndices = 3 << 20;
constexpr size_t kMaxBlendShapes = 256;
// Used as plus and minus this value for coordinates, uvs and deltas, and as 0 up to this value for
// radii, heights and the sizes given as one number.
constexpr float kMaxExtent = 1e6f;

/// Reads the fields of one mesh file; every fault names the mesh and the field.
struct MeshReader {
  // A reference, so the reader must not outlive the string it was made with; parseMeshFile keeps
  // it local to the call.
  const std::string& name;

  // Being [[noreturn]] lets whole() end in a call to it without a return value, and lets callers
  // use a value right after its check.
  [[noreturn]] void fail(const std::string& field, const std::string& why) const {
    throw ContentError("Mesh '" + name + "', field '" + content::shortName(field) + "': " + why + ".");
  }

  // The check is done in double, before narrowing, so 1e300 is refused instead of being converted
  // to a float that cannot hold it. Both bounds are inclusive.
  float number(const json& v, const std::string& field, float lo, float hi) const {
    if (!v.is_number()) fail(field, std::string("expected a number, got ") + v.type_name());
    const double d = v.get<double>();
    // NaN compares false with both bounds and would slip through them, hence the separate test for
    // a finite value.
    if (!std::isfinite(d) || d < lo || d > hi)
      fail(field, "must lie between " + std::to_string(lo) + " and " + std::to_string(hi));
    return static_cast<float>(d);
  }
  // Only a missing key gives the fallback, which is not range-checked; a key present with the
  // value null fails as not being a number.
  float number(const json& j, const char* key, float fallback, float lo, float hi) const {
    return j.contains(key) ? number(j.at(key), key, lo, hi) : fallback;
  }
  /// A whole number in [lo, hi]; a fraction, a negative count or one past the bound is refused.
  int64_t whole(const json& v, const std::string& field, int64_t lo, int64_t hi) const {
    const std::string range = "must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
    if (v.is_number_unsigned()) {
      if (v.get<uint64_t>() > static_cast<uint64_t>(hi)) fail(field, range);
      return static_cast<int64_t>(v.get<uint64_t>());
    }
    // The JSON library's parser stores integers without a minus sign as unsigned, so parsed
    // negative ones arrive here. is_number_integer() is true for both kinds, which is why the
    // unsigned test has to come first.
    if (v.is_number_integer()) {
      const int64_t n = v.get<int64_t>();
      if (n < lo || n > hi) fail(field, range);
      return n;
    }
    // A float without a fraction counts as whole: 24.0 gives 24, while 24.5 is refused.
    if (v.is_number_float()) {
      const double d = v.get<double>();
      if (!std::isfinite(d) || d != std::floor(d)) fail(field, "must be a whole number, not " + v.dump());
      // Compared before the cast, because converting a double outside the range of int64_t is
      // undefined behaviour.
      if (d < static_cast<double>(lo) || d > static_cast<double>(hi)) fail(field, range);
      return static_cast<int64_t>(d);
    }
    fail(field, std::string("expected a whole number, got ") + v.type_name());
  }
  // The upper bound is itself an int, so narrowing the result cannot lose digits.
  int count(const json& j, const char* key, int fallback, int lo, int hi) const {
    return j.contains(key) ? static_cast<int>(whole(j.at(key), key, lo, hi)) : fallback;
  }
  Vector3 vec3(const json& v, const std::string& field) const {
    // Exactly three entries are needed. The three numbers share the field name of their vector, so
    // a bad y in the eighth position is reported as positions[7].
    if (!v.is_array() || v.size() != 3) fail(field, "expected [x, y, z]");
    return {number(v[0], field, -kMaxExtent, kMaxExtent), number(v[1], field, -kMaxExtent, kMaxExtent),
            number(v[2], field, -kMaxExtent, kMaxExtent)};
  }
  // Returns a reference into the parsed document, so a long list is not copied and the result is
  // valid only while that document lives. The key must exist: callers test contains() first. With
  // at "blendShapes[2]" and key "deltaPositions", errors name blendShapes[2].deltaPositions.
  const json& list(const json& j, const char* key, size_t most, const std::string& at) const {
    const json& v = j.at(key);
    const std::string field = at.empty() ? key : at + "." + key;
    if (!v.is_array()) fail(field, std::string("expected a list, got ") + v.type_name());
    // Checked before callers reserve or loop, so an oversized list costs no further memory.
    if (v.size() > most) fail(field, "has " + std::to_string(v.size()) + " entries, more than " + std::to_string(most));
    return v;
  }
  // A missing key gives an empty list and no error, which is what makes normals and blend shape
  // deltas optional.
  std::vector<Vector3> vec3List(const json& j, const char* key, const std::string& at = {}) const {
    std::vector<Vector3> out;
    if (!j.contains(key)) return out;
    const json& l = list(j, key, kMaxVertices, at);
    out.reserve(l.size());
    const std::string field = at.empty() ? key : at + "." + key;
    for (size_t i = 0; i < l.size(); ++i) out.push_back(vec3(l[i], field + "[" + std::to_string(i) + "]"));
    return out;
  }
};

}  // namespace

std::shared_ptr<MeshData> parseMeshFile(const std::string& text, const std::string& name) {
  // Parsed outside the try block, so whatever parseJson throws reaches the caller unchanged.
  const json j = content::parseJson<json>(text, "Mesh '" + name + "'");
  const MeshReader r{name};
  try {
    if (!j.is_object()) r.fail("", "a mesh file is an object");
    std::shared_ptr<MeshData> m;
    if (j.contains("shape")) {
      if (!j.at("shape").is_string()) r.fail("shape", "expected a string");
      const std::string shape = j.at("shape").get<std::string>();
      // Radius, height and segments are read before the shape is known, so an unusable radius is
      // refused even in a box file that has no need of it.
      const float radius = r.number(j, "radius", 0.5f, 0.0f, kMaxExtent);
      const float height = r.number(j, "height", shape == "cone" ? 1.0f : 2.0f, 0.0f, kMaxExtent);
      const int segments = r.count(j, "segments", 24, 3, kMaxSegments);
      // The key "size" depends on the shape: [x, y, z] for a box, a single number for a plane.
      if (shape == "box") m = meshes::box(j.contains("size") ? r.vec3(j.at("size"), "size") : Vector3::one());
      else if (shape == "sphere") m = meshes::sphere(radius, segments, r.count(j, "rings", 16, 2, kMaxSegments));
      else if (shape == "capsule") m = meshes::capsule(radius, height, segments);
      else if (shape == "cylinder") m = meshes::cylinder(radius, height, segments);
      else if (shape == "cone") m = meshes::cone(radius, height, segments);
      else if (shape == "plane") m = meshes::plane(r.number(j, "size", 10.0f, 0.0f, kMaxExtent), r.count(j, "cells", 10, 1, kMaxCells));
      else if (shape == "quad") m = meshes::quad(r.number(j, "width", 1.0f, 0.0f, kMaxExtent), r.number(j, "height", 1.0f, 0.0f, kMaxExtent));
      else r.fail("shape", "unknown shape \"" + content::shortName(shape) + "\"");
    } else {
      m = std::make_shared<MeshData>();
      m->positions = r.vec3List(j, "positions");
      m->normals = r.vec3List(j, "normals");
      if (j.contains("uvs")) {
        const json& uvs = r.list(j, "uvs", kMaxVertices, "");
        for (size_t i = 0; i < uvs.size(); ++i) {
          const std::string field = "uvs[" + std::to_string(i) + "]";
          if (!uvs[i].is_array() || uvs[i].size() != 2) r.fail(field, "expected [u, v]");
          m->uvs.push_back({r.number(uvs[i][0], field, -kMaxExtent, kMaxExtent), r.number(uvs[i][1], field, -kMaxExtent, kMaxExtent)});
        }
      }
      // Indices are the one list an explicit mesh must have; it may be empty.
      if (!j.contains("indices")) r.fail("indices", "is missing");
      const json& indices = r.list(j, "indices", kMaxIndices, "");
      // The highest valid index: 23 for 24 positions, and -1 when there are none.
      const int64_t last = static_cast<int64_t>(m->positions.size()) - 1;
      m->indices.reserve(indices.size());
      for (size_t i = 0; i < indices.size(); ++i) {
        const std::string field = "indices[" + std::to_string(i) + "]";
        // Has to come before whole(): a bound of -1 cast to unsigned there becomes the largest
        // 64-bit value and would let an index through.
        if (last < 0) r.fail(field, "there are no vertices to index");
        m->indices.push_back(static_cast<uint32_t>(r.whole(indices[i], field, 0, last)));
      }
    }
    // Read for both routes, so a built shape such as a sphere can carry blend shapes as well;
    // their deltas then follow the vertex order of the builder.
    if (j.contains("blendShapes")) {
      const json& shapes = r.list(j, "blendShapes", kMaxBlendShapes, "");
      for (size_t i = 0; i < shapes.size(); ++i) {
        const std::string at = "blendShapes[" + std::to_string(i) + "]";
        const json& b = shapes[i];
        // The object test comes first so that the later tests look up keys only in an object. Only
        // the name is required; either delta list may be absent.
        if (!b.is_object() || !b.contains("name") || !b.at("name").is_string()) r.fail(at, "expected {\"name\", ...}");
        m->blendShapes.push_back({b.at("name").get<std::string>(), r.vec3List(b, "deltaPositions", at), r.vec3List(b, "deltaNormals", at)});
      }
    }
    // Set after both routes, so it replaces a name the builder may have given.
    m->name = name;
    // Every index must name a vertex, and every shape move existing vertices only.
    const size_t n = m->positions.size();
    // A mesh with no indices passes, since 0 is a multiple of 3.
    if (m->indices.size() % 3 != 0) throw ContentError("Mesh '" + name + "': indices are not whole triangles.");
    // Explicit indices were already bounded while reading; this pass also covers the meshes made
    // by the builders.
    for (uint32_t i : m->indices)
      if (i >= n) throw ContentError("Mesh '" + name + "': index " + std::to_string(i) + " is past the vertices.");
    // Fewer deltas than vertices are accepted: with 100 positions, a shape may have 40 deltas but
    // not 101.
    for (const BlendShape& b : m->blendShapes)
      if (b.deltaPositions.size() > n || b.deltaNormals.size() > n)
        throw ContentError("Mesh '" + name + "': blend shape '" + content::shortName(b.name) + "' has more deltas than vertices.");
    return m;
  } catch (const json::exception& e) {
    // Library errors, such as a value of the wrong type, leave as ContentError too, so callers
    // have one type to catch. Errors from fail() pass this handler untouched.
    throw ContentError("Mesh '" + name + "': " + e.what());
  }
}

// Each hint or range belongs to the field named just before it in the chain, so a new field must
// not be put between a field and its hint. Camera stands for the whole set in the check below:
// once it is registered, everything here is skipped, the file loaders included.
void registerRenderTypes(TypeRegistry& r) {
  if (r.findComponent(Camera::TypeName)) return;  // once: a second run would add every field again
  r.asset<Material>("Material")
      .field("name", &Material::name)
      .hint("The material's name.")
      .field("color", &Material::color)
      .hint("Colour the surface is tinted with.")
      .field("mainTexture", &Material::mainTexture)
      .hint("Texture drawn on the surface; empty: the colour alone.")
      .field("lit", &Material::lit)
      .hint("Lit by the scene's light and ambient colour; off: a flat colour.")
      .field("transparent", &Material::transparent)
      .hint("Drawn with its alpha, after solid surfaces.")
      .field("skyTop", &Material::skyTop)
      .hint("As a sky: the colour straight up (used when there is no texture).")
      .field("skyHorizon", &Material::skyHorizon)
      .hint("As a sky: the colour at the horizon.")
      .field("skyBottom", &Material::skyBottom)
      .hint("As a sky: the colour straight down.");
  // The range stays inside 0 and 180 degrees because a perspective projection divides by the
  // tangent of half the angle, which is 0 at one end and unbounded at the other.
  r.component<Camera>()
      .field("fieldOfView", &Camera::fieldOfView)
      .range(1, 179)
      .hint("Vertical field of view in degrees.")
      .field("nearClip", &Camera::nearClip)
      .hint("Nearest distance drawn.")
      .field("farClip", &Camera::farClip)
      .hint("Farthest distance drawn.")
      .field("clear", &Camera::clear)
      .hint("What the camera draws first: the sky, a solid colour, only a depth clear, or nothing.")
      .field("backgroundColor", &Camera::backgroundColor)
      .hint("Colour behind everything when the camera clears to a solid colour.")
      .field("depth", &Camera::depth)
      .hint("Drawing order: a camera with a higher depth draws over one with a lower depth.");
  // Renderer::drawFrame multiplies colour by intensity, and uses only the first active light it
  // meets.
  r.component<Light>()
      .field("color", &Light::color)
      .hint("Colour of the light.")
      .field("intensity", &Light::intensity)
      .hint("Brightness of the light (1: full colour).");
  // Both fields must be set for anything to appear: drawFrame skips a view that lacks its mesh or
  // its material.
  r.component<MeshView>()
      .field("mesh", &MeshView::mesh)
      .hint("The mesh drawn.")
      .field("material", &MeshView::material)
      .hint("The material the mesh is drawn with.");
  r.component<SkinnedMeshView>()
      .field("mesh", &SkinnedMeshView::mesh)
      .hint("The skinned mesh drawn.")
      .field("material", &SkinnedMeshView::material)
      .hint("The material the mesh is drawn with.")
      .field("weights", &SkinnedMeshView::weights)
      .hint("One weight per blend shape of the mesh, 0 to 100; missing ones count as 0.");
  r.component<ParticleEmitter>()
      .field("burstCount", &ParticleEmitter::burstCount)
      .hint("Particles emitted at once when the object becomes active.")
      .field("rate", &ParticleEmitter::rate)
      .hint("Particles emitted per second while active.")
      .field("lifetime", &ParticleEmitter::lifetime)
      .hint("Seconds each particle lives.")
      .field("speed", &ParticleEmitter::speed)
      .hint("Start speed of a particle along its direction.")
      .field("spreadAngle", &ParticleEmitter::spreadAngle)
      .range(0, 180)
      .hint("Degrees a particle's direction may lean off the object's up axis (180: all round).")
      .field("startSize", &ParticleEmitter::startSize)
      .hint("Size of a particle when it is emitted.")
      .field("endSize", &ParticleEmitter::endSize)
      .hint("Size of a particle at the end of its life.")
      .field("startColor", &ParticleEmitter::startColor)
      .hint("Colour of a particle when it is emitted.")
      .field("endColor", &ParticleEmitter::endColor)
      .hint("Colour of a particle at the end of its life.")
      .field("gravity", &ParticleEmitter::gravity)
      .hint("Downward pull on the particles as a multiple of the world's gravity.")
      .field("maxParticles", &ParticleEmitter::maxParticles)
      .hint("Most particles alive at once.")
      .field("texture", &ParticleEmitter::texture)
      .hint("Texture of each particle; empty: a plain square.");
  r.component<WorldText>()
      .field("text", &WorldText::text)
      .hint("The text shown.")
      .field("color", &WorldText::color)
      .hint("Colour of the text.")
      .field("characterSize", &WorldText::characterSize)
      .hint("Height of a line in the object's units.")
      .field("anchor", &WorldText::anchor)
      .hint("Which point of the text sits on the object.")
      .field("alwaysOnTop", &WorldText::alwaysOnTop)
      .hint("Drawn over the scene, never hidden behind objects.")
      .field("outlineColor", &WorldText::outlineColor)
      .hint("Colour of the outline around the letters.")
      .field("outlineWidth", &WorldText::outlineWidth)
      .hint("Width of the outline around the letters; 0: none.");
  // SceneAtmosphere::apply copies these same six fields into RenderSettings. A new one needs a
  // place in both types and in apply() before it changes the picture.
  r.component<SceneAtmosphere>()
      .field("ambientColor", &SceneAtmosphere::ambientColor)
      .hint("Light that reaches every lit surface from all sides.")
      .field("fog", &SceneAtmosphere::fog)
      .hint("Fade far objects into the fog colour.")
      .field("fogColor", &SceneAtmosphere::fogColor)
      .hint("Colour far objects fade into.")
      .field("fogStart", &SceneAtmosphere::fogStart)
      .hint("Distance at which the fog begins.")
      .field("fogEnd", &SceneAtmosphere::fogEnd)
      .hint("Distance at which the fog hides everything.")
      .field("sky", &SceneAtmosphere::sky)
      .hint("Sky material drawn by cameras that clear to the sky; empty: their background colour.");

  auto image = [](const std::string& file) { return Texture::load(file); };
  AssetStore::addLoader(".png", image);
  // The path doubles as the mesh's name, so parse errors point at the file.
  AssetStore::addLoader(".mesh", [](const std::string& file) {
    std::ifstream in(file);
    // Without this test a missing file would read as empty text and be reported as bad JSON.
    if (!in) throw ContentError("Mesh file '" + file + "' cannot be opened.");
    std::stringstream text;
    text << in.rdbuf();
    return parseMeshFile(text.str(), file);
  });
}

}  // namespace sky
