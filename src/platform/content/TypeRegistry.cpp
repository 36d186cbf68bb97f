/*
 * Holds descriptions of component and record types and uses them to act on objects whose C++ type
 * the caller does not know. Registration fills entries by name, and lookups then serve creation,
 * field copying and method calls. Component lookups can follow baseName to inherited members. A
 * bound call runs from Binding::invoke through callMethod, which finds the method and converts the
 * argument to its parameter kind.
 */
#include "platform/content/TypeRegistry.h"

#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"

namespace sky {

// Built on the first call, so registration code running during static initialization can already
// use it. The language guards only this construction; the registry's methods here take no lock.
TypeRegistry& types() {
  static TypeRegistry r;
  return r;
}

TypeRegistry::TypeRegistry() = default;
TypeRegistry::~TypeRegistry() = default;

const FieldInfo* RecordType::field(std::string_view n) const {
  for (auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

// Each entry is a separate heap object, so the returned reference stays valid as the table grows.
// Registering the same name and C++ type again returns that same object with its lists emptied;
// its other settings stay until the caller sets them.
ComponentType& TypeRegistry::addComponent(const char* name, std::type_index type) {
  auto& slot = components_[name];
  if (slot) {
    if (slot->type != type) throw ArgumentError("Component type name '" + std::string(name) + "' is registered twice.");
    // Registering again replaces the field list, so a second registration call cannot double fields.
    slot->fields.clear();
    slot->methods.clear();
    slot->commands.clear();
    return *slot;
  }
  slot = std::make_unique<ComponentType>();
  slot->name = name;
  slot->type = type;
  return *slot;
}

// recordsByName_ owns the record and records_ only points to it, so both lookups lead to one
// object. Registering again clears the fields in place, which keeps that pointer valid but
// invalidates FieldInfo pointers taken earlier.
RecordType& TypeRegistry::addRecord(std::string name, std::type_index type, bool isAsset) {
  auto& slot = recordsByName_[name];
  if (slot) {
    if (slot->type != type) throw ArgumentError("Record type name '" + name + "' is registered twice.");
    slot->fields.clear();
    slot->isAsset = isAsset;
    return *slot;
  }
  slot = std::make_unique<RecordType>();
  slot->name = std::move(name);
  slot->type = type;
  slot->isAsset = isAsset;
  records_[type] = slot.get();
  return *slot;
}

const ComponentType* TypeRegistry::findComponent(std::string_view name) const {
  auto it = components_.find(std::string(name));
  return it == components_.end() ? nullptr : it->second.get();
}

const ComponentType& TypeRegistry::componentType(std::string_view name) const {
  if (auto* t = findComponent(name)) return *t;
  throw MissingKeyError("Unknown component type '" + std::string(name) + "'.");
}

const RecordType* TypeRegistry::findRecord(std::type_index type) const {
  auto it = records_.find(type);
  return it == records_.end() ? nullptr : it->second;
}

const RecordType* TypeRegistry::findRecord(std::string_view name) const {
  auto it = recordsByName_.find(std::string(name));
  return it == recordsByName_.end() ? nullptr : it->second.get();
}

// Base fields come first, through recursion: a base with a and b and a type adding c give a, b, c.
// A type naming itself as base ends the chain, and a base that is not registered is skipped
// without an error. The pointers refer to the registry's own entries.
std::vector<const FieldInfo*> TypeRegistry::fieldsOf(const ComponentType& t) const {
  std::vector<const FieldInfo*> out;
  if (!t.baseName.empty() && t.baseName != t.name)
    if (auto* b = findComponent(t.baseName)) out = fieldsOf(*b);
  for (auto& f : t.fields) out.push_back(&f);
  return out;
}

std::vector<std::string> TypeRegistry::commandsOf(const ComponentType& t) const {
  std::vector<std::string> out;
  if (!t.baseName.empty() && t.baseName != t.name)
    if (auto* b = findComponent(t.baseName)) out = commandsOf(*b);
  for (auto& c : t.commands) out.push_back(c);
  return out;
}

// Searches in fieldsOf order, so when a base and a derived type share a field name, the base's
// entry is found.
const FieldInfo* TypeRegistry::findField(const ComponentType& t, std::string_view name) const {
  for (const FieldInfo* f : fieldsOf(t))
    if (f->name == name) return f;
  return nullptr;
}

// The type's own methods are tried before its base's, so a derived method hides a base method of
// the same name.
const MethodInfo* TypeRegistry::findMethod(const ComponentType& t, std::string_view name) const {
  for (auto& m : t.methods)
    if (m.name == name) return &m;
  if (!t.baseName.empty() && t.baseName != t.name)
    if (auto* b = findComponent(t.baseName)) return findMethod(*b, name);
  return nullptr;
}

std::vector<const ComponentType*> TypeRegistry::componentTypes() const {
  std::vector<const ComponentType*> out;
  for (auto& [n, t] : components_) out.push_back(t.get());
  return out;
}

std::unique_ptr<Component> TypeRegistry::create(std::string_view typeName) const {
  return componentType(typeName).create();
}

void TypeRegistry::copyFields(const Component& from, Component& to) const {
  const ComponentType& t = componentType(from.typeName());
  // The names must be equal, not merely related, because one type's description is used to locate
  // the fields in both objects.
  if (std::string_view(to.typeName()) != t.name)
    throw ArgumentError("Cannot copy " + from.describe() + " into " + to.describe() + ".");
  // The cast only satisfies toDerived's parameter; the result is held as a const pointer and
  // serves as the copy source.
  const void* src = t.toDerived(const_cast<Component&>(from));
  void* dst = t.toDerived(to);
  for (const FieldInfo* f : fieldsOf(t)) f->type->copy(f->address(dst), f->address(src));
}

namespace {
// Fits the stored argument to the method's parameter. An absent argument becomes 0, 0.0f, false or
// an empty string, and a method without a parameter ignores whatever was bound. An int 3 may
// become 3.0f and true may become 1, but a float bound to an int parameter throws instead of being
// cut off.
BindingArgument convert(const BindingArgument& a, ParamKind p, const std::string& where) {
  auto bad = [&]() -> BindingArgument { throw ArgumentError(where + " cannot take the bound argument."); };
  switch (p) {
    case ParamKind::None: return std::monostate{};
    case ParamKind::Int:
      if (auto* i = std::get_if<int>(&a)) return *i;
      if (auto* b = std::get_if<bool>(&a)) return int(*b);
      if (std::holds_alternative<std::monostate>(a)) return 0;
      return bad();
    case ParamKind::Float:
      if (auto* f = std::get_if<float>(&a)) return *f;
      if (auto* i = std::get_if<int>(&a)) return float(*i);
      if (std::holds_alternative<std::monostate>(a)) return 0.0f;
      return bad();
    case ParamKind::Bool:
      if (auto* b = std::get_if<bool>(&a)) return *b;
      if (auto* i = std::get_if<int>(&a)) return *i != 0;
      if (std::holds_alternative<std::monostate>(a)) return false;
      return bad();
    case ParamKind::String:
      if (auto* s = std::get_if<std::string>(&a)) return *s;
      if (std::holds_alternative<std::monostate>(a)) return std::string();
      return bad();
  }
  // Reached only by a ParamKind value outside the cases above, as each of those returns or throws.
  return bad();
}
}  // namespace

void callMethod(Component& target, const std::string& method, const BindingArgument& argument) {
  const TypeRegistry& r = types();
  const ComponentType* t = r.findComponent(target.typeName());
  const MethodInfo* m = t ? r.findMethod(*t, method) : nullptr;
  if (!m)
    throw MissingKeyError("Component type '" + std::string(target.typeName()) + "' has no method '" + method +
                          "' (called on " + target.describe() + ").");
  // The argument is converted before the method starts, so one that does not fit throws without
  // the target having been called.
  m->call(target, convert(argument, m->param, target.describe() + "." + method));
}

Component& attachComponent(SceneObject& obj, std::string_view typeName) {
  Component& c = obj.addComponent(types().create(typeName));
  // The reset hook runs after the component has been added, so it can already work with its
  // object, and only in a runtime that is authoring.
  if (obj.runtime().authoring()) c.onAuthoringReset();
  return c;
}

void Binding::invoke() const {
  if (method.empty()) throw MissingKeyError("Binding has no method name.");
  callMethod(*target.get(), method, argument);
}

}  // namespace sky

namespace sky {

void registerContentTypes(TypeRegistry&) {
  // Bindings, references and assets are value kinds, not registered types; nothing to add yet.
}

}  // namespace sky
