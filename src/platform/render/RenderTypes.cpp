#include "platform/render/RenderTypes.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

#include "platform/content/AssetStore.h"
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

Vector3 vec3(const json& j) { return {j.at(0).get<float>(), j.at(1).get<float>(), j.at(2).get<float>()}; }

std::vector<Vector3> vec3List(const json& j, const char* key) {
  std::vector<Vector3> out;
  if (j.contains(key))
    for (const json& v : j.at(key)) out.push_back(vec3(v));
  return out;
}

}  // namespace

std::shared_ptr<MeshData> parseMeshFile(const std::string& text, const std::string& name) {
  try {
    json j = json::parse(text);
    std::shared_ptr<MeshData> m;
    if (j.contains("shape")) {
      const std::string shape = j.at("shape").get<std::string>();
      float radius = j.value("radius", 0.5f), height = j.value("height", shape == "cone" ? 1.0f : 2.0f);
      int segments = j.value("segments", 24);
      if (shape == "box") m = meshes::box(j.contains("size") ? vec3(j.at("size")) : Vector3::one());
      else if (shape == "sphere") m = meshes::sphere(radius, segments, j.value("rings", 16));
      else if (shape == "capsule") m = meshes::capsule(radius, height, segments);
      else if (shape == "cylinder") m = meshes::cylinder(radius, height, segments);
      else if (shape == "cone") m = meshes::cone(radius, height, segments);
      else if (shape == "plane") m = meshes::plane(j.value("size", 10.0f), j.value("cells", 10));
      else if (shape == "quad") m = meshes::quad(j.value("width", 1.0f), j.value("height", 1.0f));
      else throw ContentError("Mesh '" + name + "': unknown shape \"" + shape + "\".");
    } else {
      m = std::make_shared<MeshData>();
      m->positions = vec3List(j, "positions");
      m->normals = vec3List(j, "normals");
      if (j.contains("uvs"))
        for (const json& v : j.at("uvs")) m->uvs.push_back({v.at(0).get<float>(), v.at(1).get<float>()});
      m->indices = j.at("indices").get<std::vector<uint32_t>>();
    }
    if (j.contains("blendShapes"))
      for (const json& b : j.at("blendShapes"))
        m->blendShapes.push_back({b.at("name").get<std::string>(), vec3List(b, "deltaPositions"), vec3List(b, "deltaNormals")});
    m->name = name;
    // Every index must name a vertex, and every shape move existing vertices only.
    const size_t n = m->positions.size();
    if (m->indices.size() % 3 != 0) throw ContentError("Mesh '" + name + "': indices are not whole triangles.");
    for (uint32_t i : m->indices)
      if (i >= n) throw ContentError("Mesh '" + name + "': index " + std::to_string(i) + " is past the vertices.");
    for (const BlendShape& b : m->blendShapes)
      if (b.deltaPositions.size() > n)
        throw ContentError("Mesh '" + name + "': blend shape '" + b.name + "' has more deltas than vertices.");
    return m;
  } catch (const json::exception& e) {
    throw ContentError("Mesh '" + name + "': " + e.what());
  }
}

void registerRenderTypes(TypeRegistry& r) {
  if (r.findComponent(Camera::TypeName)) return;  // once: a second run would add every field again
  r.asset<Material>("Material")
      .field("name", &Material::name)
      .field("color", &Material::color)
      .field("mainTexture", &Material::mainTexture)
      .field("lit", &Material::lit)
      .field("transparent", &Material::transparent)
      .field("skyTop", &Material::skyTop)
      .field("skyHorizon", &Material::skyHorizon)
      .field("skyBottom", &Material::skyBottom);
  r.component<Camera>()
      .field("fieldOfView", &Camera::fieldOfView)
      .field("nearClip", &Camera::nearClip)
      .field("farClip", &Camera::farClip)
      .field("clear", &Camera::clear)
      .field("backgroundColor", &Camera::backgroundColor)
      .field("depth", &Camera::depth);
  r.component<Light>().field("color", &Light::color).field("intensity", &Light::intensity);
  r.component<MeshView>().field("mesh", &MeshView::mesh).field("material", &MeshView::material);
  r.component<SkinnedMeshView>()
      .field("mesh", &SkinnedMeshView::mesh)
      .field("material", &SkinnedMeshView::material)
      .field("weights", &SkinnedMeshView::weights);
  r.component<ParticleEmitter>()
      .field("burstCount", &ParticleEmitter::burstCount)
      .field("rate", &ParticleEmitter::rate)
      .field("lifetime", &ParticleEmitter::lifetime)
      .field("speed", &ParticleEmitter::speed)
      .field("spreadAngle", &ParticleEmitter::spreadAngle)
      .field("startSize", &ParticleEmitter::startSize)
      .field("endSize", &ParticleEmitter::endSize)
      .field("startColor", &ParticleEmitter::startColor)
      .field("endColor", &ParticleEmitter::endColor)
      .field("gravity", &ParticleEmitter::gravity)
      .field("maxParticles", &ParticleEmitter::maxParticles)
      .field("texture", &ParticleEmitter::texture);
  r.component<WorldText>()
      .field("text", &WorldText::text)
      .field("color", &WorldText::color)
      .field("characterSize", &WorldText::characterSize)
      .field("anchor", &WorldText::anchor)
      .field("alwaysOnTop", &WorldText::alwaysOnTop)
      .field("outlineColor", &WorldText::outlineColor)
      .field("outlineWidth", &WorldText::outlineWidth);
  r.component<SceneAtmosphere>()
      .field("ambientColor", &SceneAtmosphere::ambientColor)
      .field("fog", &SceneAtmosphere::fog)
      .field("fogColor", &SceneAtmosphere::fogColor)
      .field("fogStart", &SceneAtmosphere::fogStart)
      .field("fogEnd", &SceneAtmosphere::fogEnd)
      .field("sky", &SceneAtmosphere::sky);

  auto image = [](const std::string& file) { return Texture::load(file); };
  AssetStore::addLoader(".png", image);
  AssetStore::addLoader(".jpg", image);
  AssetStore::addLoader(".mesh", [](const std::string& file) {
    std::ifstream in(file);
    if (!in) throw ContentError("Mesh file '" + file + "' cannot be opened.");
    std::stringstream text;
    text << in.rdbuf();
    return parseMeshFile(text.str(), file);
  });
}

}  // namespace sky
