// The run skeleton the template placers share: remove the last copies and the children, require the template.
#pragma once
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"

namespace skytoss {

/// The error of a run without a template.
inline constexpr const char* kMissingPrefabMessage = "Quillet requires a Prefab assigned.";

/// Destroys the copies of the last run (at once in authoring mode, at the end of the frame while playing),
/// then every direct child of `owner` at once, except the one holding `prefab` (the template must survive its
/// own run). Empties `copies`.
void removePreviousCopies(sky::SceneObject& owner, std::vector<sky::Ref<sky::SceneObject>>& copies,
                          const sky::SceneObject* prefab);
/// Requests the end-of-frame destruction of every remaining direct child of `owner`, sparing the template.
void destroyChildrenAtEndOfFrame(sky::SceneObject& owner, const sky::SceneObject* prefab);
/// A copy of `prefab` with its own world placement, made a child of `owner` keeping that placement.
sky::SceneObject& copyUnder(const sky::SceneObject& prefab, sky::SceneObject& owner);

}  // namespace skytoss
