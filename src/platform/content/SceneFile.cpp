/*
 * Turns scene JSON into live objects and turns live objects back into JSON. A SceneDocument holds
 * the parsed tree and any read or parse error; run then feeds it to a Builder, which creates the
 * objects in an open batch, links parents, reads components and resolves references last. Problems
 * gather in one error list, so a single pass can report many of them. If the list is not empty, or
 * the caller only validates, run destroys what was created before it closes the batch. writeScene
 * goes the other way, giving each object an id before any reference is written.
 */
#include "platform/content/SceneFile.h"

#include <cstring>
#include <fstream>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include "platform/content/AssetStore.h"
#include "platform/content/ContentLibrary.h"
#include "JsonParseInternal.h"
#include "JsonValueInternal.h"
#include "platform/core/Runtime.h"

namespace sky {

using content::Json;
using content::JsonRef;

// An empty error is what run takes as leave to build from the tree. The digest stays 0 when the
// path or the read fails, because both return before hashing.
struct SceneDocument::Data {
  std::string file;
  std::string error;
  content::JsonTree tree;
  uint64_t digest = 0;
};

namespace {
// Eight bytes a step: a scene of 10,000 objects hashes in well under a percent of its parse.
uint64_t hashText(const std::string& text) {
  // The length is part of the starting value, so it affects the digest apart from the bytes
  // themselves. A text of 20 bytes takes two eight-byte steps (i = 0 and 8), then its last 4 bytes
  // go in one at a time.
  uint64_t h = 0x9e3779b97f4a7c15ull ^ text.size();
  size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t w;
    // memcpy because the text need not be aligned for a uint64_t. The word takes the machine's
    // byte order, so digests from machines of different byte order do not compare.
    std::memcpy(&w, text.data() + i, 8);
    h = (h ^ w) * 0xff51afd7ed558ccdull;
    // A multiplication carries changes only towards higher bits; the shift brings them back down
    // for the next step.
    h ^= h >> 29;
  }
  for (; i < text.size(); ++i) h = (h ^ static_cast<unsigned char>(text[i])) * 0x100000001b3ull;
  return h;
}
}  // namespace

SceneDocument::SceneDocument() : data_(std::make_unique<Data>()) {}
// Defined here, where Data is complete; unique_ptr cannot delete the type that the header only
// declares.
SceneDocument::~SceneDocument() = default;
// A moved-from document has a null data_, and its accessors dereference that pointer. Assign to it
// or destroy it, nothing else.
SceneDocument::SceneDocument(SceneDocument&&) noexcept = default;
SceneDocument& SceneDocument::operator=(SceneDocument&&) noexcept = default;

const std::string& SceneDocument::file() const { return data_->file; }
const std::string& SceneDocument::error() const { return data_->error; }
uint64_t SceneDocument::digest() const { return data_->digest; }

// A root that is not an object, a missing name and a name that is not a string all give the same
// empty result, so it can't be used to detect a broken file.
std::string SceneDocument::name() const {
  JsonRef j = data_->tree.root();
  if (j.valid() && j.isObject())
    if (JsonRef n = j.find("name"); n.valid() && n.isString()) return std::string(n.string());
  return {};
}

// The digest is taken before parsing, so text that is not valid JSON still has one.
SceneDocument SceneDocument::parse(const std::string& text, std::string file) {
  SceneDocument d;
  d.data_->file = std::move(file);
  d.data_->digest = hashText(text);
  if (!d.data_->tree.parse(text))
    d.data_->error = content::describe({d.data_->file, "", ""}, "", "not valid JSON (" + d.data_->tree.error() + ")");
  return d;
}

// Path and read failures arrive as ContentError and are stored in the document, so the caller
// checks error() instead of catching them.
SceneDocument SceneDocument::read(const std::string& contentDir, const std::string& path) {
  SceneDocument d;
  d.data_->file = path;
  std::string file;
  try {
    file = resolveContentPath(contentDir, path);
  } catch (const ContentError& e) {
    d.data_->error = content::describe({path, "", ""}, "", e.what());
    return d;
  }
  // Read straight into the string the tree keeps, so the text is never copied.
  std::string text;
  try {
    text = readContentText(file, path);
  } catch (const ContentError& e) {
    d.data_->error = content::describe({path, "", ""}, "", e.what());
    return d;
  }
  // Must come before the parse, which moves the text away.
  d.data_->digest = hashText(text);
  if (!d.data_->tree.parse(std::move(text)))
    d.data_->error = content::describe({path, "", ""}, "", "not valid JSON (" + d.data_->tree.error() + ")");
  return d;
}

namespace {

// State of one build. It keeps references to the document and views into its text, so the document
// must outlive it. The passes in build fill the containers in order, and run uses objects and
// roots afterwards.
struct Builder {
  Runtime& rt;
  const SceneDocument& doc;
  ContentLibrary& lib;
  CreateOptions options;
  content::ErrorList errors;
  // Filled while component fields are read and emptied of work by resolve at the end of build,
  // when every possible target exists.
  std::vector<content::PendingRef> refs;
  // On a duplicate id the first object keeps the entry.
  std::unordered_map<std::string_view, SceneObject*> ids;  // views of the ids inside the document
  // Holds every object created, including one with a duplicate id, since run relies on this list
  // to destroy them all after a failure.
  std::vector<std::pair<JsonRef, SceneObject*>> objects;   // file order
  std::vector<SceneObject*> roots;
  // Field lists resolved once per component type, not once per component.
  std::unordered_map<const ComponentType*, std::vector<const FieldInfo*>> fieldLists;

  content::Where where(const std::string& object = "", const std::string& comp = "") const {
    return {doc.file(), object, comp};
  }

  void error(const std::string& object, const std::string& comp, const std::string& field, const std::string& m) {
    errors.add(where(object, comp), field, m);
  }

  // Reports a mismatch and hands ok back, so callers can test and report in one condition. The
  // text in what follows "expected", as in "expected a string, got ...".
  bool expect(JsonRef j, bool ok, const std::string& obj, const std::string& field, const char* what) {
    if (!ok) error(obj, "", field, std::string("expected ") + what + ", got " + content::jsonTypeName(j));
    return ok;
  }

  // The returned reference stays good while later types are added, because unordered_map does not
  // move its elements when it grows.
  const std::vector<const FieldInfo*>& fieldsOf(const ComponentType& t) {
    auto it = fieldLists.find(&t);
    if (it == fieldLists.end()) it = fieldLists.emplace(&t, types().fieldsOf(t)).first;
    return it->second;
  }

  // Each pass needs the one before it finished: a parent may stand later in the file than its
  // child, and a reference may name a component of a later object. Apart from a missing objects
  // list, errors do not stop the build; the faulty part is skipped and the rest is still checked.
  void build() {
    const JsonRef top = doc.data().tree.root();
    const JsonRef list = top.valid() && top.isObject() ? top.find("objects") : JsonRef();
    if (!list.valid() || !list.isArray()) {
      error("", "", "", "a scene file needs {\"objects\": [...]}");
      return;
    }
    for (JsonRef m : top)
      if (m.key() != "objects" && m.key() != "name") error("", "", "", "unknown key '" + content::shortName(m.key()) + "'");
    objects.reserve(list.size());
    ids.reserve(list.size());

    // Objects, inactive, at the root; then the hierarchy; then the components.
    size_t i = 0;
    for (JsonRef o : list) {
      // Counted before any check, so skipped entries count too. An object without a usable id is
      // named by this position: the third entry is "#2".
      const size_t index = i++;
      if (!o.isObject()) {
        error("#" + std::to_string(index), "", "",
              std::string("expected an object, got ") + content::jsonTypeName(o));
        continue;
      }
      JsonRef idField = o.find("id");
      if (!idField.valid() || !idField.isString() || idField.string().empty()) {
        error("#" + std::to_string(index), "", "id", "every object needs a non-empty string id");
        continue;
      }
      const std::string_view idView = idField.string();
      const std::string id(idView);
      std::string name = id;
      if (JsonRef n = o.find("name"); n.valid() && expect(n, n.isString(), id, "name", "a string"))
        name.assign(n.string());
      SceneObject& obj = rt.createObject(std::move(name));
      // Stays inactive through all the passes; run applies the authored flag once there are no
      // errors left to report.
      obj.setActive(false);
      obj.setId(id);
      if (!ids.emplace(idView, &obj).second) error(id, "", "id", "the id is used by another object");
      objects.emplace_back(o, &obj);
      for (JsonRef v : o) {
        const std::string_view k = v.key();
        if (k == "tag") {
          if (expect(v, v.isString(), id, "tag", "a string")) obj.setTag(std::string(v.string()));
        } else if (k == "active") {
          // Only the type is checked here. run reads the value later and depends on this check, as
          // it calls boolean() without one of its own.
          expect(v, v.isBool(), id, "active", "a boolean");
        } else if (k == "fromTemplate") {
          if (expect(v, v.isString(), id, "fromTemplate", "a template file's path"))
            obj.setTemplateOrigin(std::string(v.string()));
        } else if (k != "id" && k != "name" && k != "parent" && k != "transform" && k != "components") {
          error(id, "", std::string(k), "unknown key");
        }
      }
    }
    for (auto& [o, obj] : objects) {
      JsonRef p = o.find("parent");
      // A null parent means the same as none. An object whose parent is wrong does not become a
      // root, which does no harm because the recorded error discards the build.
      if (!p.valid() || p.isNull()) {
        roots.push_back(obj);
        if (options.rootParent) obj->transform().setParent(options.rootParent, false);
        continue;
      }
      if (!expect(p, p.isString(), obj->id(), "parent", "a string id")) continue;
      auto it = ids.find(p.string());
      if (it == ids.end()) {
        error(obj->id(), "", "parent", "dangling reference to '" + content::shortName(p.string()) + "'");
        continue;
      }
      // Tested before linking, so no loop is ever formed. If a names b as parent and b names a, a
      // is put under b first; then b is refused, since a is already below it.
      if (it->second == obj || it->second->transform().isChildOf(obj->transform())) {
        error(obj->id(), "", "parent", "the parent chain loops");
        continue;
      }
      obj->transform().setParent(&it->second->transform(), false);
    }
    for (auto& [o, obj] : objects) {
      readTransform(o, *obj);
      readComponents(o, *obj);
    }
    for (auto& r : refs) resolve(r);
  }

  // Without a "transform" key the object keeps the transform it was created with. With one, all
  // three parts are set: a part left out gets the initial value of its local variable, which for
  // scale is one, so {"position": ...} alone also resets rotation and scale.
  void readTransform(JsonRef o, SceneObject& obj) {
    JsonRef t = o.find("transform");
    if (!t.valid()) return;
    if (!expect(t, t.isObject(), obj.id(), "transform", "an object")) return;
    content::ReadContext ctx{where(obj.id(), "Transform"), &errors, &lib.assets(), nullptr, options.validateOnly};
    Vector3 pos, scale = Vector3::one();
    Quaternion rot;
    for (JsonRef v : t) {
      const std::string_view k = v.key();
      if (k == "position") content::readValue(valueType<Vector3>(), &pos, v, ctx, "position");
      else if (k == "rotation") content::readValue(valueType<Quaternion>(), &rot, v, ctx, "rotation");
      else if (k == "scale") content::readValue(valueType<Vector3>(), &scale, v, ctx, "scale");
      else errors.add(ctx.where, std::string(k), "unknown field");
    }
    Transform& tr = obj.transform();
    tr.setLocalPosition(pos);
    tr.setLocalRotation(rot);
    tr.setLocalScale(scale);
  }

  void readComponents(JsonRef o, SceneObject& obj) {
    JsonRef list = o.find("components");
    if (!list.valid()) return;
    if (!expect(list, list.isArray(), obj.id(), "components", "an array")) return;
    const TypeRegistry& reg = types();
    for (JsonRef c : list) {
      // An entry that is not an object gives an invalid reference here and so falls into the same
      // error as a missing type.
      JsonRef typeField = c.isObject() ? c.find("type") : JsonRef();
      if (!typeField.valid() || !typeField.isString()) {
        error(obj.id(), "", "components", "a component needs {\"type\": \"Name\", \"fields\": {...}}");
        continue;
      }
      const std::string typeName(typeField.string());
      const ComponentType* type = reg.findComponent(typeName);
      // A registered type without a create function can't be instantiated and is reported like an
      // unknown one.
      if (!type || !type->create) {
        error(obj.id(), typeName, "", "unknown component type '" + content::shortName(typeName) + "'");
        continue;
      }
      // Added before its fields are read, so the values go straight into the component the object
      // holds. A bad field leaves the component in place; the error makes run destroy the whole
      // object.
      Component& comp = obj.addComponent(type->create());
      content::ReadContext ctx{where(obj.id(), typeName), &errors, &lib.assets(), &refs, options.validateOnly};
      for (JsonRef v : c) {
        const std::string_view k = v.key();
        if (k == "enabled") {
          if (!v.isBool()) errors.add(ctx.where, "enabled", "expected a boolean");
          else if (!v.boolean()) comp.setEnabled(false);
        } else if (k == "fields") {
          if (!v.isObject()) errors.add(ctx.where, "fields", "expected an object");
          else content::readFields(fieldsOf(*type), type->toDerived(comp), v, ctx, "");
        } else if (k != "type") {
          errors.add(ctx.where, std::string(k), "unknown key");
        }
      }
    }
  }

  // Finds the object a reference means, or records an error and returns null. "template" is tried
  // first and may load another file; otherwise "ref" is looked up among this document's ids only.
  // A failed template load becomes one entry in the list, so the remaining references are still
  // checked.
  SceneObject* target(content::PendingRef& r) {
    const JsonRef j = r.json;
    if (JsonRef t = j.find("template"); t.valid()) {
      if (!t.isString()) {
        errors.add(r.where, r.field, std::string("expected a template path string, got ") + content::jsonTypeName(t));
        return nullptr;
      }
      try {
        return &lib.loadTemplate(std::string(t.string()));
      } catch (const ContentError& e) {
        errors.add(r.where, r.field, e.what());
        return nullptr;
      }
    }
    const std::string_view id = j.find("ref").string();
    auto it = ids.find(id);
    if (it == ids.end()) {
      errors.add(r.where, r.field, "dangling reference to '" + content::shortName(id) + "'");
      return nullptr;
    }
    return it->second;
  }

  // Writes the slot only after every check has passed, so a failed reference leaves it as it was.
  void resolve(content::PendingRef& r) {
    SceneObject* obj = target(r);
    if (!obj) return;
    const JsonRef compField = r.json.find("component");
    if (r.type->kind == ValueKind::ObjectRef) {
      if (compField.valid()) errors.add(r.where, r.field, "an object reference names no component");
      else r.type->setObject(r.slot, obj);
      return;
    }
    Component* found = nullptr;
    // With a component name, the first component of exactly that type name is taken, and only that
    // one is tested against the field's type.
    if (compField.valid()) {
      const std::string_view want = compField.string();
      for (auto& c : obj->allComponents())
        if (want == c->typeName()) {
          found = c.get();
          break;
        }
      if (!found)
        return errors.add(r.where, r.field,
                          "object '" + content::shortName(obj->id()) + "' has no " + content::shortName(want) + " component");
      if (!r.type->accepts(*found))
        return errors.add(r.where, r.field,
                          "a " + content::shortName(want) + " cannot be held by a " + r.type->cppName);
    } else {
      // Without a name, the first component the field accepts wins and the transform is tried
      // last. Otherwise a field that accepts several kinds of component could get the transform
      // although a more specific one is there.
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
    // A reference may also name a method; it has to exist on the type of the component found, not
    // merely on the type the field declares.
    if (!r.method.empty()) {
      const ComponentType* t = types().findComponent(found->typeName());
      if (!t || !types().findMethod(*t, r.method))
        return errors.add(r.where, r.field,
                          "component type '" + std::string(found->typeName()) + "' has no method '" + content::shortName(r.method) + "'");
    }
    r.type->setComponent(r.slot, found);
  }
};

// Shared by loading and validation. With a report, errors are put there and nothing is returned on
// failure; without one they are thrown as a single ContentError.
std::vector<SceneObject*> run(Runtime& rt, const SceneDocument& doc, ContentLibrary& lib, const CreateOptions& o,
                              std::vector<std::string>* report) {
  if (!doc.error().empty()) {
    if (report) {
      report->push_back(doc.error());
      return {};
    }
    throw ContentError(doc.error());
  }
  Builder b{rt, doc, lib, o, {}, {}, {}, {}, {}, {}};
  // Saved so that both ways out of the batch can put it back; it is state of the runtime, not of
  // this call.
  const int oldScene = rt.creationScene();
  rt.setCreationScene(o.sceneId);
  rt.beginBatch();
  try {
    b.build();
  } catch (const std::exception& e) {
    // Turned into a list entry so that control still reaches the cleanup below, which closes the
    // batch and restores the creation scene.
    b.errors.add(b.where(), "", e.what());
  }
  // Runs only when there are no other errors, since an unresolved reference also leaves its slot
  // unset and would be reported twice. A normal load does not make this check.
  if (o.validateOnly && b.errors.empty()) {
    // A reference the component cannot do without, left empty (its target deleted, or never set).
    for (auto& [j, obj] : b.objects)
      for (auto& c : obj->allComponents()) {
        const ComponentType* t = types().findComponent(c->typeName());
        if (!t || c.get() == &obj->transform()) continue;
        const void* base = t->toDerived(*c);
        for (const FieldInfo* f : types().fieldsOf(*t)) {
          if (!f->required) continue;
          const void* slot = f->address(base);
          // Only object and component references can count as empty; a required field of another
          // kind passes here whatever its value.
          const bool empty = f->type->kind == ValueKind::ObjectRef      ? f->type->getObject(slot) == nullptr
                             : f->type->kind == ValueKind::ComponentRef ? f->type->componentIn(slot) == nullptr
                                                                        : false;
          if (empty) b.errors.add(b.where(obj->id(), t->name), f->name, "is required but empty");
        }
      }
  }
  // A validating run comes through here even without errors, which is why its objects never
  // remain. The destroyed() test keeps an object from being destroyed a second time.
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
  // Last step before the batch closes, when all links and references are set. A missing "active"
  // key means active.
  for (auto& [j, obj] : b.objects) {
    const JsonRef a = j.find("active");
    obj->setActive(!a.valid() || a.boolean());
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

// Does a full trial build in the given runtime, with the roots under the template holder, and
// throws it away. A document that failed to read or parse gives just its own error.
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
// Lists a parent before its children and siblings in child order, which becomes the file order. A
// destroyed child is left out with everything below it; the root passed in is not tested.
void collect(SceneObject& o, std::vector<SceneObject*>& out) {
  out.push_back(&o);
  for (Transform* c : o.transform().children())
    if (!c->object().destroyed()) collect(c->object(), out);
}
}  // namespace

// No root may lie below another one, or its objects would be listed twice. Generated ids go only
// into the text and are not set on the objects.
std::string writeScene(const std::vector<SceneObject*>& roots, const ContentLibrary* lib, const std::string& name) {
  std::vector<SceneObject*> all;
  for (SceneObject* r : roots) collect(*r, all);
  std::unordered_map<const SceneObject*, std::string> ids;
  std::unordered_set<std::string> used;
  // Existing ids are claimed before any is generated, so a new one can't take an id that a later
  // object already has. Of two objects with the same id, the first keeps it.
  for (SceneObject* o : all)
    if (!o->id().empty() && used.insert(o->id()).second) ids[o] = o->id();
  int next = 1;
  for (SceneObject* o : all) {
    if (ids.count(o)) continue;
    std::string id;
    // For the ids "obj1", "", "door", "door" this gives the second object "obj2", as "obj1" is
    // taken, and the fourth "obj3".
    do id = "obj" + std::to_string(next++);
    while (used.count(id));
    used.insert(id);
    ids[o] = id;
  }
  content::WriteContext ctx;
  ctx.assets = lib ? &const_cast<ContentLibrary*>(lib)->assets() : nullptr;
  // Tried in this order: an object in this file, a template root known to lib, then null. Without
  // lib, whatever lies outside the written objects becomes null.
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
    // A parent outside the written set is left out, so the object loads as a root.
    if (Transform* p = o->transform().parent(); p && ids.count(&p->object())) j["parent"] = ids[&p->object()];
    if (!o->templateOrigin().empty()) j["fromTemplate"] = o->templateOrigin();  // only copies of a template have one
    Transform& t = o->transform();
    Vector3 pos = t.localPosition(), scale = t.localScale();
    Quaternion rot = t.localRotation();
    j["transform"] = {{"position", content::writeValue(valueType<Vector3>(), &pos, ctx)},
                      {"rotation", content::writeValue(valueType<Quaternion>(), &rot, ctx)},
                      {"scale", content::writeValue(valueType<Vector3>(), &scale, ctx)}};
    Json comps = Json::array();
    for (auto& c : o->allComponents()) {
      // The transform has its own key above, so it must not appear among the components as well.
      if (c.get() == &t || !c->alive()) continue;
      const ComponentType* type = reg.findComponent(c->typeName());
      // Refuses the whole write, since leaving the component out would lose it silently on the
      // next load.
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
