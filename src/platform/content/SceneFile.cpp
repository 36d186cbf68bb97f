#include "platform/content/SceneFile.h"

#include <fstream>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include "platform/content/AssetStore.h"
#include "platform/content/ContentLibrary.h"
#include "platform/content/JsonValueInternal.h"
#include "platform/core/Runtime.h"

namespace sky {

using content::Json;

struct SceneDocument::Data {
  std::string file;
  std::string error;
  Json json;
};

SceneDocument::SceneDocument() : data_(std::make_unique<Data>()) {}
SceneDocument::~SceneDocument() = default;
SceneDocument::SceneDocument(SceneDocument&&) noexcept = default;
SceneDocument& SceneDocument::operator=(SceneDocument&&) noexcept = default;

const std::string& SceneDocument::file() const { return data_->file; }
const std::string& SceneDocument::error() const { return data_->error; }

std::string SceneDocument::name() const {
  auto& j = data_->json;
  if (j.is_object())
    if (auto it = j.find("name"); it != j.end() && it->is_string()) return it->get<std::string>();
  return {};
}

SceneDocument SceneDocument::parse(const std::string& text, std::string file) {
  SceneDocument d;
  d.data_->file = std::move(file);
  d.data_->json = Json::parse(text, nullptr, false);
  if (d.data_->json.is_discarded()) {
    d.data_->json = nullptr;
    d.data_->error = content::describe({d.data_->file, "", ""}, "", "not valid JSON");
  }
  return d;
}

SceneDocument SceneDocument::read(const std::string& contentDir, const std::string& path) {
  std::string file;
  try {
    file = resolveContentPath(contentDir, path);
  } catch (const ContentError& e) {
    SceneDocument d;
    d.data_->file = path;
    d.data_->error = content::describe({path, "", ""}, "", e.what());
    return d;
  }
  std::ifstream in(file, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return parse(ss.str(), path);
}

namespace {

struct Builder {
  Runtime& rt;
  const SceneDocument& doc;
  ContentLibrary& lib;
  CreateOptions options;
  content::ErrorList errors;
  std::vector<content::PendingRef> refs;
  std::unordered_map<std::string, SceneObject*> ids;
  std::vector<std::pair<const Json*, SceneObject*>> objects;  // file order
  std::vector<SceneObject*> roots;

  content::Where where(const std::string& object = "", const std::string& comp = "") const {
    return {doc.file(), object, comp};
  }

  void error(const std::string& object, const std::string& comp, const std::string& field, const std::string& m) {
    errors.add(where(object, comp), field, m);
  }

  bool expect(const Json& j, bool ok, const std::string& obj, const std::string& field, const char* what) {
    if (!ok) error(obj, "", field, std::string("expected ") + what + ", got " + content::jsonTypeName(j));
    return ok;
  }

  void build() {
    const Json& top = doc.data().json;
    if (!top.is_object() || !top.contains("objects") || !top["objects"].is_array()) {
      error("", "", "", "a scene file needs {\"objects\": [...]}");
      return;
    }
    for (auto& [k, v] : top.items())
      if (k != "objects" && k != "name") error("", "", "", "unknown key '" + k + "'");
    const Json& list = top["objects"];
    objects.reserve(list.size());
    ids.reserve(list.size());

    // Objects, inactive, at the root; then the hierarchy; then the components.
    for (size_t i = 0; i < list.size(); ++i) {
      const Json& o = list[i];
      std::string label = "#" + std::to_string(i);
      if (!o.is_object()) {
        error(label, "", "", std::string("expected an object, got ") + content::jsonTypeName(o));
        continue;
      }
      auto idIt = o.find("id");
      if (idIt == o.end() || !idIt->is_string() || idIt->get_ref<const std::string&>().empty()) {
        error(label, "", "id", "every object needs a non-empty string id");
        continue;
      }
      const std::string& id = idIt->get_ref<const std::string&>();
      std::string name = id;
      if (auto it = o.find("name"); it != o.end() && expect(*it, it->is_string(), id, "name", "a string"))
        name = it->get<std::string>();
      SceneObject& obj = rt.createObject(std::move(name));
      obj.setActive(false);
      obj.setId(id);
      if (!ids.emplace(id, &obj).second) error(id, "", "id", "the id is used by another object");
      objects.emplace_back(&o, &obj);
      for (auto& [k, v] : o.items()) {
        if (k == "tag") {
          if (expect(v, v.is_string(), id, "tag", "a string")) obj.setTag(v.get<std::string>());
        } else if (k == "active") {
          expect(v, v.is_boolean(), id, "active", "a boolean");
        } else if (k != "id" && k != "name" && k != "parent" && k != "transform" && k != "components") {
          error(id, "", k, "unknown key");
        }
      }
    }
    for (auto& [o, obj] : objects) {
      auto it = o->find("parent");
      if (it == o->end() || it->is_null()) {
        roots.push_back(obj);
        if (options.rootParent) obj->transform().setParent(options.rootParent, false);
        continue;
      }
      if (!expect(*it, it->is_string(), obj->id(), "parent", "a string id")) continue;
      auto p = ids.find(it->get<std::string>());
      if (p == ids.end()) {
        error(obj->id(), "", "parent", "dangling reference to '" + it->get<std::string>() + "'");
        continue;
      }
      if (p->second == obj || p->second->transform().isChildOf(obj->transform())) {
        error(obj->id(), "", "parent", "the parent chain loops");
        continue;
      }
      obj->transform().setParent(&p->second->transform(), false);
    }
    for (auto& [o, obj] : objects) {
      readTransform(*o, *obj);
      readComponents(*o, *obj);
    }
    for (auto& r : refs) resolve(r);
  }

  void readTransform(const Json& o, SceneObject& obj) {
    auto it = o.find("transform");
    if (it == o.end()) return;
    if (!expect(*it, it->is_object(), obj.id(), "transform", "an object")) return;
    content::ReadContext ctx{where(obj.id(), "Transform"), &errors, &lib.assets(), nullptr, options.validateOnly};
    Vector3 pos, scale = Vector3::one();
    Quaternion rot;
    for (auto& [k, v] : it->items()) {
      if (k == "position") content::readValue(valueType<Vector3>(), &pos, v, ctx, "position");
      else if (k == "rotation") content::readValue(valueType<Quaternion>(), &rot, v, ctx, "rotation");
      else if (k == "scale") content::readValue(valueType<Vector3>(), &scale, v, ctx, "scale");
      else errors.add(ctx.where, k, "unknown field");
    }
    Transform& t = obj.transform();
    t.setLocalPosition(pos);
    t.setLocalRotation(rot);
    t.setLocalScale(scale);
  }

  void readComponents(const Json& o, SceneObject& obj) {
    auto it = o.find("components");
    if (it == o.end()) return;
    if (!expect(*it, it->is_array(), obj.id(), "components", "an array")) return;
    const TypeRegistry& reg = types();
    for (const Json& c : *it) {
      if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
        error(obj.id(), "", "components", "a component needs {\"type\": \"Name\", \"fields\": {...}}");
        continue;
      }
      const std::string& typeName = c["type"].get_ref<const std::string&>();
      const ComponentType* type = reg.findComponent(typeName);
      if (!type || !type->create) {
        error(obj.id(), typeName, "", "unknown component type '" + typeName + "'");
        continue;
      }
      Component& comp = obj.addComponent(type->create());
      content::ReadContext ctx{where(obj.id(), typeName), &errors, &lib.assets(), &refs, options.validateOnly};
      for (auto& [k, v] : c.items()) {
        if (k == "enabled") {
          if (!v.is_boolean()) errors.add(ctx.where, "enabled", "expected a boolean");
          else if (!v.get<bool>()) comp.setEnabled(false);
        } else if (k == "fields") {
          if (!v.is_object()) errors.add(ctx.where, "fields", "expected an object");
          else content::readFields(reg.fieldsOf(*type), type->toDerived(comp), v, ctx, "");
        } else if (k != "type") {
          errors.add(ctx.where, k, "unknown key");
        }
      }
    }
  }

  SceneObject* target(content::PendingRef& r) {
    const Json& j = *r.json;
    if (auto t = j.find("template"); t != j.end()) {
      try {
        return &lib.loadTemplate(t->get<std::string>());
      } catch (const ContentError& e) {
        errors.add(r.where, r.field, e.what());
        return nullptr;
      }
    }
    const std::string& id = j["ref"].get_ref<const std::string&>();
    auto it = ids.find(id);
    if (it == ids.end()) {
      errors.add(r.where, r.field, "dangling reference to '" + id + "'");
      return nullptr;
    }
    return it->second;
  }

  void resolve(content::PendingRef& r) {
    SceneObject* obj = target(r);
    if (!obj) return;
    const Json& j = *r.json;
    auto compIt = j.find("component");
    if (r.type->kind == ValueKind::ObjectRef) {
      if (compIt != j.end()) errors.add(r.where, r.field, "an object reference names no component");
      else r.type->setObject(r.slot, obj);
      return;
    }
    Component* found = nullptr;
    if (compIt != j.end()) {
      const std::string& want = compIt->get_ref<const std::string&>();
      for (auto& c : obj->allComponents())
        if (want == c->typeName()) {
          found = c.get();
          break;
        }
      if (!found) return errors.add(r.where, r.field, "object '" + obj->id() + "' has no " + want + " component");
      if (!r.type->accepts(*found))
        return errors.add(r.where, r.field, "a " + want + " cannot be held by a " + r.type->cppName);
    } else {
      for (auto& c : obj->allComponents())
        if (c.get() != &obj->transform() && r.type->accepts(*c)) {
          found = c.get();
          break;
        }
      if (!found && r.type->accepts(obj->transform())) found = &obj->transform();
      if (!found)
        return errors.add(r.where, r.field,
                          "object '" + obj->id() + "' has no " + std::string(r.type->targetType) + " component");
    }
    if (!r.method.empty()) {
      const ComponentType* t = types().findComponent(found->typeName());
      if (!t || !types().findMethod(*t, r.method))
        return errors.add(r.where, r.field,
                          "component type '" + std::string(found->typeName()) + "' has no method '" + r.method + "'");
    }
    r.type->setComponent(r.slot, found);
  }
};

std::vector<SceneObject*> run(Runtime& rt, const SceneDocument& doc, ContentLibrary& lib, const CreateOptions& o,
                              std::vector<std::string>* report) {
  if (!doc.error().empty()) {
    if (report) {
      report->push_back(doc.error());
      return {};
    }
    throw ContentError(doc.error());
  }
  Builder b{rt, doc, lib, o, {}, {}, {}, {}, {}};
  const int oldScene = rt.creationScene();
  rt.setCreationScene(o.sceneId);
  rt.beginBatch();
  try {
    b.build();
  } catch (const std::exception& e) {
    b.errors.add(b.where(), "", e.what());
  }
  if (!b.errors.empty() || o.validateOnly) {
    // Nothing has had a hook yet: the batch is still open.
    for (auto& [j, obj] : b.objects)
      if (!obj->destroyed()) rt.destroyNow(*obj);
    rt.endBatch();
    rt.setCreationScene(oldScene);
    if (report) {
      *report = b.errors.messages;
      return {};
    }
    if (!b.errors.empty()) throw ContentError(b.errors.joined());
    return {};
  }
  for (auto& [j, obj] : b.objects) {
    auto it = j->find("active");
    obj->setActive(it == j->end() || it->get<bool>());
  }
  rt.endBatch();
  rt.setCreationScene(oldScene);
  return b.roots;
}

}  // namespace

std::vector<SceneObject*> createObjects(Runtime& rt, const SceneDocument& doc, ContentLibrary& lib,
                                        const CreateOptions& options) {
  return run(rt, doc, lib, options, nullptr);
}

std::vector<std::string> validateDocument(Runtime& rt, const SceneDocument& doc, ContentLibrary& lib) {
  CreateOptions o;
  o.validateOnly = true;
  o.sceneId = -2;
  o.rootParent = &lib.templateHolder().transform();
  std::vector<std::string> errors;
  run(rt, doc, lib, o, &errors);
  return errors;
}

namespace {
void collect(SceneObject& o, std::vector<SceneObject*>& out) {
  out.push_back(&o);
  for (Transform* c : o.transform().children())
    if (!c->object().destroyed()) collect(c->object(), out);
}
}  // namespace

std::string writeScene(const std::vector<SceneObject*>& roots, const ContentLibrary* lib, const std::string& name) {
  std::vector<SceneObject*> all;
  for (SceneObject* r : roots) collect(*r, all);
  std::unordered_map<const SceneObject*, std::string> ids;
  std::unordered_set<std::string> used;
  for (SceneObject* o : all)
    if (!o->id().empty() && used.insert(o->id()).second) ids[o] = o->id();
  int next = 1;
  for (SceneObject* o : all) {
    if (ids.count(o)) continue;
    std::string id;
    do id = "obj" + std::to_string(next++);
    while (used.count(id));
    used.insert(id);
    ids[o] = id;
  }
  content::WriteContext ctx;
  ctx.assets = lib ? &const_cast<ContentLibrary*>(lib)->assets() : nullptr;
  ctx.objectRef = [&](const SceneObject& t) -> Json {
    if (auto it = ids.find(&t); it != ids.end()) return Json{{"ref", it->second}};
    if (lib)
      if (std::string p = lib->templatePathOf(t); !p.empty()) return Json{{"template", p}};
    return nullptr;
  };
  const TypeRegistry& reg = types();
  Json objects = Json::array();
  for (SceneObject* o : all) {
    Json j = Json::object();
    j["id"] = ids[o];
    j["name"] = o->name();
    j["tag"] = o->tag();
    j["active"] = o->activeSelf();
    if (Transform* p = o->transform().parent(); p && ids.count(&p->object())) j["parent"] = ids[&p->object()];
    Transform& t = o->transform();
    Vector3 pos = t.localPosition(), scale = t.localScale();
    Quaternion rot = t.localRotation();
    j["transform"] = {{"position", content::writeValue(valueType<Vector3>(), &pos, ctx)},
                      {"rotation", content::writeValue(valueType<Quaternion>(), &rot, ctx)},
                      {"scale", content::writeValue(valueType<Vector3>(), &scale, ctx)}};
    Json comps = Json::array();
    for (auto& c : o->allComponents()) {
      if (c.get() == &t || !c->alive()) continue;
      const ComponentType* type = reg.findComponent(c->typeName());
      if (!type) throw ContentError("Cannot write " + c->describe() + ": its type is not registered.");
      Json cj = Json::object();
      cj["type"] = type->name;
      cj["enabled"] = c->enabled();
      cj["fields"] = content::writeFields(reg.fieldsOf(*type), type->toDerived(*c), ctx);
      comps.push_back(std::move(cj));
    }
    j["components"] = std::move(comps);
    objects.push_back(std::move(j));
  }
  Json top = Json::object();
  if (!name.empty()) top["name"] = name;
  top["objects"] = std::move(objects);
  return top.dump(2);
}

}  // namespace sky
