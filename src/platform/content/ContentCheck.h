// Validation of a whole content folder: the scene list, every scene, template and asset.
#pragma once
#include <string>
#include <vector>

namespace sky {

class Runtime;

/// Every error of the content under `contentDir`, one message each (file, object, component, field).
/// Objects made while checking are destroyed before any hook runs.
std::vector<std::string> checkContent(Runtime& rt, const std::string& contentDir);

/// Every error the check would report for one scene given as text (`path` names it), read against the content
/// on disk now: its types, fields, references and assets. Creates nothing that stays.
std::vector<std::string> checkSceneText(Runtime& rt, const std::string& contentDir, const std::string& text,
                                        const std::string& path);

}  // namespace sky
