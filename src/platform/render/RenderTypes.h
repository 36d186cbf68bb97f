// Registers the renderer's components, the material asset, and loaders for images and mesh files.
#pragma once

#include <memory>
#include <string>

#include "platform/math/MeshData.h"

namespace sky {

class TypeRegistry;

/// Camera, Light, MeshView, SkinnedMeshView, ParticleEmitter, WorldText, SceneAtmosphere and Material with
/// their authored fields; ".png" files load as Texture and ".mesh" files as MeshData.
void registerRenderTypes(TypeRegistry& r);

/// A mesh from the text of a ".mesh" file: {"shape": "box", "size": [1, 2, 1]} (box, sphere, capsule,
/// cylinder, cone, plane, quad with their sizes) or explicit positions, normals, uvs, indices and
/// blendShapes. ContentError naming `name` on bad input.
std::shared_ptr<MeshData> parseMeshFile(const std::string& text, const std::string& name);

}  // namespace sky
