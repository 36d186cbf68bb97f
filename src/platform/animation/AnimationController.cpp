/*
 * Reads a state machine's description from JSON and checks that its states fit together. load
 * reads the file and builds a resolver tied to the content folder; fromJson passes text and
 * resolver on to readController, which fills the states, obtains their clips and then checks the
 * names that link them. Names are matched through find, both while reading and on the finished
 * controller.
 */
#include "platform/animation/AnimationController.h"

#include <filesystem>
#include <unordered_map>

#include "AnimationInternal.h"

namespace sky {

// Linear search. The pointer leads into the states vector, so adding or removing states can leave
// it dangling.
const AnimationState* AnimationController::find(const std::string& state) const {
  for (const AnimationState& s : states)
    if (s.name == state) return &s;
  return nullptr;
}

namespace {
std::shared_ptr<AnimationController> readController(std::string_view text, const std::string& source,
                                                    const AnimationController::ClipResolver& resolve);
}

std::shared_ptr<AnimationController> AnimationController::fromJson(std::string_view text, const std::string& source,
                                                                   const ClipResolver& resolve) {
  return animjson::guarded(source, [&] { return readController(text, source, resolve); });
}

namespace {
std::shared_ptr<AnimationController> readController(std::string_view text, const std::string& source,
                                                    const AnimationController::ClipResolver& resolve) {
  using animjson::json;
  json j = animjson::parse(text, source);
  animjson::Reader r{source};
  // The asset-file form {"type": "AnimationController", "fields": {...}} reads the same.
  if (j.is_object() && j.contains("type") && j.contains("fields")) {
    if (j["type"] != "AnimationController") r.fail("type", "must be \"AnimationController\"");
    // The fields are copied out first because they live inside j, which the next line overwrites.
    json fields = j["fields"];
    j = std::move(fields);
  }
  r.onlyKeys(j, "", {"name", "initialState", "states"});
  auto c = std::make_shared<AnimationController>();
  c->name = r.string(j, "name", "", "");
  c->initialState = r.string(j, "initialState", "", "");
  if (!j.contains("states")) r.fail("states", "is missing");
  const json& ss = r.array(j, "states", "");
  std::unordered_map<std::string, std::shared_ptr<AnimationClip>> clips;
  for (size_t i = 0; i < ss.size(); ++i) {
    std::string at = "states[" + std::to_string(i) + "]";
    const json& sj = r.object(ss[i], at);
    r.onlyKeys(sj, at, {"name", "clip", "speed", "loop", "next"});
    AnimationState s;
    s.name = r.string(sj, "name", at, "");
    if (s.name.empty()) r.fail(at + ".name", "is missing");
    // This state is not in the list yet, so a match is an earlier one. Names must be unique
    // because find would never reach the second.
    if (c->find(s.name)) r.fail(at + ".name", "repeats the state '" + s.name + "'");
    s.speed = r.number(sj, "speed", at, 1.0f);
    s.loop = r.boolean(sj, "loop", at, false);
    s.next = r.string(sj, "next", at, "");
    if (sj.contains("clip")) {
      const json& cj = sj.at("clip");
      // An object counts as a reference only when a text "asset" is its sole key; any other object
      // is read as an inline clip.
      bool named = cj.is_string() || (cj.is_object() && cj.size() == 1 && cj.contains("asset") && cj["asset"].is_string());
      if (named) {
        std::string path = cj.is_string() ? cj.get<std::string>() : cj["asset"].get<std::string>();
        // States naming the same path share one clip, which is resolved once. The key is the path
        // as written, so "a.clip" and "./a.clip" are resolved separately.
        auto& slot = clips[path];
        if (!slot) {
          if (!resolve) r.fail(at + ".clip", "names a clip but no clip loader was given");
          try {
            slot = resolve(path);
          } catch (const ContentError& e) {
            r.fail(at + ".clip", std::string("cannot be loaded: ") + e.what());
          }
          if (!slot) r.fail(at + ".clip", "names the missing clip '" + path + "'");
        }
        s.clip = slot;
      } else if (cj.is_object()) {
        // The inline clip goes back to text to reuse the clip reader. The longer source points
        // errors at the state, for example "hero.json states[0].clip".
        s.clip = AnimationClip::fromJson(cj.dump(), source + " " + at + ".clip");
      } else {
        r.fail(at + ".clip", "must be a clip path, {\"asset\": path} or a clip");
      }
    }
    c->states.push_back(std::move(s));
  }
  // Checked after the loop because a state may lead to one listed later, or to itself.
  for (size_t i = 0; i < c->states.size(); ++i)
    if (!c->states[i].next.empty() && !c->find(c->states[i].next))
      r.fail("states[" + std::to_string(i) + "].next", "names the unknown state '" + c->states[i].next + "'");
  if (!c->initialState.empty() && !c->find(c->initialState))
    r.fail("initialState", "names the unknown state '" + c->initialState + "'");
  return c;
}
}  // namespace

std::shared_ptr<AnimationController> AnimationController::load(const std::string& path,
                                                               const std::string& contentRoot) {
  namespace fs = std::filesystem;
  fs::path folder = contentRoot.empty() ? fs::path(path).parent_path() : fs::path(contentRoot);
  // The check in the resolver compares path text, so both sides must be canonical. A bare file
  // name has no parent folder, and "." stands in for it.
  fs::path base = fs::weakly_canonical(folder.empty() ? fs::path(".") : folder);
  auto resolve = [base](const std::string& clipPath) -> std::shared_ptr<AnimationClip> {
    fs::path p = fs::path(clipPath);
    // Clip paths stay inside the content root (symlinks resolved).
    if (p.is_absolute()) throw ContentError(clipPath + ": an absolute path is not allowed.");
    fs::path full = fs::weakly_canonical(base / p);
    // With base "/content", "../x.clip" becomes "/x.clip", whose relative path starts with ".."
    // and is refused; "a/x.clip" gives "a/x.clip" and passes.
    auto rel = full.lexically_relative(base);
    if (rel.empty() || *rel.begin() == "..") throw ContentError(clipPath + ": leaves the content folder.");
    // Messages name the clip as the content names it, not where this machine keeps it.
    return AnimationClip::fromJson(animjson::readFile(full.string(), clipPath), clipPath);
  };
  return fromJson(animjson::readFile(path), path, resolve);
}

}  // namespace sky
