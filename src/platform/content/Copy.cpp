/*
 * Copies an object with its live descendants in passes: first the objects and their transforms,
 * then the other components with their field values, then the references between them. The maps
 * filled by the first two passes let the third point references at the copies. Active flags are
 * set last, and all of this runs inside one runtime batch.
 */
#include "platform/content/Copy.h"

#include <unordered_map>
#include <vector>

#include "platform/content/ContentLibrary.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Runtime.h"

namespace sky {
namespace {

// Maps each source object and component to its copy. A reference whose target is not in the maps,
// such as one to an object outside the copied tree, keeps its value.
struct Remap {
  std::unordered_map<const SceneObject*, SceneObject*> objects;
  std::unordered_map<const Component*, Component*> components;

  void value(const ValueType& t, void* slot) {
    switch (t.kind) {
      case ValueKind::ObjectRef:
        if (auto it = objects.find(t.getObject(slot)); it != objects.end()) t.setObject(slot, it->second);
        return;
      case ValueKind::ComponentRef:
        if (auto it = components.find(t.componentIn(slot)); it != components.end()) t.setComponent(slot, it->second);
        return;
      case ValueKind::Binding: {
        auto& b = *static_cast<Binding*>(slot);
        if (auto it = components.find(b.target.tryGet()); it != components.end()) b.target = it->second;
        return;
      }
      case ValueKind::List: {
        size_t n = t.size(slot);
        // Lists of plain values are skipped whole, without visiting their elements.
        if (!holdsRefs(*t.element)) return;
        for (size_t i = 0; i < n; ++i) value(*t.element, t.at(slot, i));
        return;
      }
      case ValueKind::Record:
        if (const RecordType* r = types().findRecord(t.type))
          for (auto& f : r->fields)
            if (holdsRefs(*f.type)) value(*f.type, f.address(slot));
        return;
      default:
        return;
    }
  }

  // Judges by type alone, looking through list elements and record fields, so fields that cannot
  // contain a reference are never walked.
  static bool holdsRefs(const ValueType& t) {
    switch (t.kind) {
      case ValueKind::ObjectRef:
      case ValueKind::ComponentRef:
      case ValueKind::Binding: return true;
      case ValueKind::List: return holdsRefs(*t.element);
      case ValueKind::Record:
        if (const RecordType* r = types().findRecord(t.type))
          for (auto& f : r->fields)
            if (holdsRefs(*f.type)) return true;
        return false;
      default: return false;
    }
  }
};

// Lists parents before their children, which the copying below relies on. A destroyed child is
// left out with everything under it.
void collect(const SceneObject& o, std::vector<const SceneObject*>& out) {
  out.push_back(&o);
  for (Transform* c : o.transform().children())
    if (!c->object().destroyed()) collect(c->object(), out);
}

SceneObject& copyImpl(const SceneObject& templ, Transform* parent, const Vector3* position,
                      const Quaternion* rotation) {
  if (templ.destroyed()) throw MissingObjectError("Cannot copy the destroyed object '" + templ.name() + "'.");
  Runtime& rt = templ.runtime();
  const TypeRegistry& reg = types();
  std::vector<const SceneObject*> source;
  collect(templ, source);

  Remap remap;
  std::vector<std::pair<const SceneObject*, SceneObject*>> made;
  made.reserve(source.size());
  rt.beginBatch();
  try {
    for (const SceneObject* src : source) {
      // The parent's copy already exists because of the order of `source`; only the root goes
      // under the caller's parent.
      Transform* p = src == &templ ? parent : &remap.objects.at(&src->transform().parent()->object())->transform();
      SceneObject& dst = rt.createObject(src->name(), p);
      made.emplace_back(src, &dst);
      remap.objects[src] = &dst;
      dst.setTag(src->tag());
      dst.setTemplateOrigin(src->templateOrigin());
      Transform& st = src->transform();
      Transform& dt = dst.transform();
      // createObject has already supplied a transform, so it is mapped and filled here and skipped
      // in the component pass.
      remap.components[&st] = &dt;
      dt.setLocalPosition(st.localPosition());
      dt.setLocalRotation(st.localRotation());
      dt.setLocalScale(st.localScale());
    }
    for (auto& [src, dst] : made) {
      for (auto& c : src->allComponents()) {
        if (c.get() == &src->transform() || !c->alive()) continue;
        const ComponentType* type = reg.findComponent(c->typeName());
        if (!type)
          throw ContentError("Cannot copy " + c->describe() + ": the type '" + c->typeName() + "' is not registered.");
        Component& n = dst->addComponent(type->create());
        // Copied references still point into the source tree at this stage.
        reg.copyFields(*c, n);
        if (!c->enabled()) n.setEnabled(false);
        remap.components[c.get()] = &n;
      }
    }
    // This needs every component made first, since a field may refer to one created later. If B's
    // component refers to its parent A, the field still holds A here and is changed to A's copy.
    for (auto& [src, c] : remap.components) {
      if (c == &c->object().transform()) continue;
      const ComponentType& type = reg.componentType(c->typeName());
      void* base = type.toDerived(*c);
      for (const FieldInfo* f : reg.fieldsOf(type))
        if (Remap::holdsRefs(*f->type)) remap.value(*f->type, f->address(base));
    }
    SceneObject& root = *made.front().second;
    // A copy of a template file's root remembers the file: the editor treats it as one piece.
    if (const auto* lib = rt.service<ContentLibrary>())
      if (std::string path = lib->templatePathOf(templ); !path.empty()) root.setTemplateOrigin(std::move(path));
    // Applied only when both are given; otherwise the root keeps the template's local pose under
    // its new parent.
    if (position && rotation) root.transform().setPositionAndRotation(*position, *rotation);
    // Each object's own flag is copied, not its effective state, so a template kept under an
    // inactive holder can still yield an active copy.
    for (auto& [src, dst] : made) dst->setActive(src->activeSelf());
  } catch (...) {
    // The first entry is the root copy, and the other copies hang below it. The batch must be
    // closed on this path too.
    if (!made.empty() && !made.front().second->destroyed()) rt.destroyNow(*made.front().second);
    rt.endBatch();
    throw;
  }
  rt.endBatch();
  return *made.front().second;
}

}  // namespace

SceneObject& copyOf(const SceneObject& templ, Transform* parent) { return copyImpl(templ, parent, nullptr, nullptr); }

SceneObject& copyOf(const SceneObject& templ, const Vector3& position, const Quaternion& rotation, Transform* parent) {
  return copyImpl(templ, parent, &position, &rotation);
}

}  // namespace sky
