// TypeRegistry: every component, record and asset type the content uses, with its fields and methods.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <variant>
#include <vector>

#include "platform/content/Binding.h"
#include "platform/core/Component.h"
#include "platform/core/Errors.h"
#include "platform/core/Ref.h"
#include "platform/math/Color.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

namespace sky {

class SceneObject;
class TypeRegistry;

/// The process-wide registry.
TypeRegistry& types();

/// Whether a field of enum type E holds any combination of its named bits (overloaded beside a bit
/// set enum, found by argument-dependent lookup); other enums hold one named value.
template <class E>
constexpr bool enumIsBitSet(E) {
  return false;
}
/// Whether a field of enum type E may hold values without a name, which it gives a meaning of its own
/// (overloaded beside such an enum); other enums refuse them as content errors.
template <class E>
constexpr bool enumAcceptsAnyValue(E) {
  return false;
}

/// What kind of value a field holds; the content reader and writer switch on it.
enum class ValueKind {
  Bool, Int, Int64, Float, Double, String, Vector2, Vector3, Quaternion, Color, Enum,
  ObjectRef, ComponentRef, Asset, Record, List, Binding
};

/// Type-erased description of one value type; built once per C++ type by valueType<T>().
struct ValueType {
  ValueKind kind;
  std::string cppName;                    ///< for messages: "int", "Ref<Transform>", ...
  std::type_index type = typeid(void);    ///< the C++ type (record or asset type for those kinds)
  int enumSize = 0;                       ///< bytes of an enum's underlying type
  uint64_t enumNamed[2] = {0, 0};         ///< bit v: the value v (0..127) has a name
  bool enumBitSet = false;                ///< any combination of the named bits is a value
  bool enumOpen = false;                  ///< any value of the underlying type is accepted
  // Component references.
  const char* targetType = nullptr;       ///< declared component type name
  bool (*accepts)(Component&) = nullptr;  ///< whether a component can be held
  void (*setComponent)(void* slot, Component* target) = nullptr;
  Component* (*componentIn)(const void* slot) = nullptr;  ///< null when empty or dead
  bool (*refEmpty)(const void* slot) = nullptr;           ///< never set (not merely dead)
  // Object references.
  void (*setObject)(void* slot, SceneObject* target) = nullptr;
  SceneObject* (*getObject)(const void* slot) = nullptr;
  // Assets.
  void (*setAsset)(void* slot, std::shared_ptr<void> asset) = nullptr;
  std::shared_ptr<void> (*getAsset)(const void* slot) = nullptr;
  // Lists.
  const ValueType* element = nullptr;
  size_t (*size)(const void* list) = nullptr;
  void (*resize)(void* list, size_t n) = nullptr;
  void* (*at)(void* list, size_t i) = nullptr;
  /// Assignment *dst = *src.
  void (*copy)(void* dst, const void* src) = nullptr;
};

template <class F>
const ValueType& valueType();

namespace detail {
template <class T> struct IsVector : std::false_type {};
template <class T, class A> struct IsVector<std::vector<T, A>> : std::true_type { using Elem = T; };
template <class T> struct IsRef : std::false_type {};
template <class T> struct IsRef<Ref<T>> : std::true_type { using Target = T; };
template <class T> struct IsShared : std::false_type {};
template <class T> struct IsShared<std::shared_ptr<T>> : std::true_type { using Target = T; };

/// Whether the enum value V has a name: the compiler spells a value without one as a cast, "(E)5".
template <auto V>
constexpr bool enumValueNamed() {
  constexpr std::string_view f = __PRETTY_FUNCTION__;
  constexpr size_t at = f.rfind("V = ");
  return at != std::string_view::npos && f[at + 4] != '(' && (f[at + 4] < '0' || f[at + 4] > '9') && f[at + 4] != '-';
}

template <class E, int... I>
constexpr void enumNamedValues(uint64_t (&mask)[2], std::integer_sequence<int, I...>) {
  ((enumValueNamed<static_cast<E>(I)>() ? (mask[I / 64] |= uint64_t(1) << (I % 64), 0) : 0), ...);
}

template <class F>
ValueType makeValueType() {
  ValueType v{ValueKind::Record, "", typeid(F)};
  v.copy = [](void* d, const void* s) { *static_cast<F*>(d) = *static_cast<const F*>(s); };
  if constexpr (std::is_same_v<F, bool>) v.kind = ValueKind::Bool, v.cppName = "bool";
  else if constexpr (std::is_same_v<F, int>) v.kind = ValueKind::Int, v.cppName = "int";
  else if constexpr (std::is_same_v<F, int64_t>) v.kind = ValueKind::Int64, v.cppName = "int64";
  else if constexpr (std::is_same_v<F, float>) v.kind = ValueKind::Float, v.cppName = "float";
  else if constexpr (std::is_same_v<F, double>) v.kind = ValueKind::Double, v.cppName = "double";
  else if constexpr (std::is_same_v<F, std::string>) v.kind = ValueKind::String, v.cppName = "string";
  else if constexpr (std::is_same_v<F, Vector2>) v.kind = ValueKind::Vector2, v.cppName = "Vector2";
  else if constexpr (std::is_same_v<F, Vector3>) v.kind = ValueKind::Vector3, v.cppName = "Vector3";
  else if constexpr (std::is_same_v<F, Quaternion>) v.kind = ValueKind::Quaternion, v.cppName = "Quaternion";
  else if constexpr (std::is_same_v<F, Color>) v.kind = ValueKind::Color, v.cppName = "Color";
  else if constexpr (std::is_same_v<F, Binding>) v.kind = ValueKind::Binding, v.cppName = "Binding";
  else if constexpr (std::is_enum_v<F>) {
    v.kind = ValueKind::Enum, v.cppName = "enum";
    v.enumSize = sizeof(F);
    enumNamedValues<F>(v.enumNamed, std::make_integer_sequence<int, 128>{});
    v.enumBitSet = enumIsBitSet(F{});
    v.enumOpen = enumAcceptsAnyValue(F{});
  } else if constexpr (IsRef<F>::value) {
    using T = typename IsRef<F>::Target;
    if constexpr (std::is_same_v<T, SceneObject>) {
      v.kind = ValueKind::ObjectRef, v.cppName = "Ref<SceneObject>";
      v.setObject = [](void* s, SceneObject* t) { *static_cast<F*>(s) = F(t); };
      v.getObject = [](const void* s) -> SceneObject* { return static_cast<const F*>(s)->tryGet(); };
    } else {
      static_assert(std::is_base_of_v<Component, T>, "Ref fields hold SceneObject or a component type");
      v.kind = ValueKind::ComponentRef;
      v.targetType = T::TypeName;
      v.cppName = std::string("Ref<") + T::TypeName + ">";
      v.accepts = [](Component& c) {
        if constexpr (std::is_same_v<T, Component>) return true;
        else return dynamic_cast<T*>(&c) != nullptr;
      };
      v.setComponent = [](void* s, Component* t) { *static_cast<F*>(s) = F(t ? dynamic_cast<T*>(t) : nullptr); };
      v.componentIn = [](const void* s) -> Component* { return static_cast<const F*>(s)->tryGet(); };
    }
    v.refEmpty = [](const void* s) { return static_cast<const F*>(s)->empty(); };
  } else if constexpr (IsShared<F>::value) {
    using T = typename IsShared<F>::Target;
    v.kind = ValueKind::Asset, v.cppName = "asset";
    v.type = typeid(T);
    v.setAsset = [](void* s, std::shared_ptr<void> a) { *static_cast<F*>(s) = std::static_pointer_cast<T>(a); };
    v.getAsset = [](const void* s) -> std::shared_ptr<void> { return *static_cast<const F*>(s); };
  } else if constexpr (IsVector<F>::value) {
    using E = typename IsVector<F>::Elem;
    static_assert(!std::is_same_v<E, bool>, "use std::vector<int> for lists of flags");
    v.kind = ValueKind::List, v.cppName = "list";
    v.element = &valueType<E>();
    v.size = [](const void* l) { return static_cast<const F*>(l)->size(); };
    v.resize = [](void* l, size_t n) { static_cast<F*>(l)->resize(n); };
    v.at = [](void* l, size_t i) -> void* { return &(*static_cast<F*>(l))[i]; };
  } else {
    static_assert(std::is_class_v<F> && std::is_default_constructible_v<F> && std::is_copy_assignable_v<F>,
                  "unsupported field type");
    v.kind = ValueKind::Record;
    v.cppName = typeid(F).name();
  }
  return v;
}

/// Reaches a field inside an object of the owning type.
struct FieldSlot {
  virtual ~FieldSlot() = default;
  virtual void* address(void* owner) const = 0;
};
template <class C, class F>
struct MemberSlot final : FieldSlot {
  explicit MemberSlot(F C::*m) : member(m) {}
  void* address(void* owner) const override { return &(static_cast<C*>(owner)->*member); }
  F C::*member;
};
}  // namespace detail

template <class F>
const ValueType& valueType() {
  static const ValueType v = detail::makeValueType<F>();
  return v;
}

/// One registered field.
struct FieldInfo {
  std::string name;
  const ValueType* type;
  std::shared_ptr<detail::FieldSlot> slot;
  // What the authoring view shows; none of it changes how the field loads or saves.
  std::string group;  ///< the header the field is shown under; empty: above every header
  std::string hint;   ///< the tooltip text
  bool hidden = false;                 ///< stored with the scene but not shown for editing
  bool required = false;               ///< references: the component cannot work while it is empty (the check says so)
  bool hasRange = false;               ///< numbers: the authoring range below applies
  float rangeMin = 0, rangeMax = 0;    ///< inclusive
  std::vector<std::string> enumNames;  ///< enums: the name of each value, from 0 up
  void* address(void* owner) const { return slot->address(owner); }
  const void* address(const void* owner) const { return slot->address(const_cast<void*>(owner)); }
};

/// What a registered method takes.
enum class ParamKind { None, Int, Float, Bool, String };

/// One registered method; the argument is converted to its parameter kind.
struct MethodInfo {
  std::string name;
  ParamKind param = ParamKind::None;
  std::function<void(Component&, const BindingArgument&)> call;
};

/// A registered record or asset type: plain fields, held by value or (assets) shared.
struct RecordType {
  std::string name;
  std::type_index type = typeid(void);
  bool isAsset = false;
  std::vector<FieldInfo> fields;
  std::function<std::shared_ptr<void>()> makeShared;
  const FieldInfo* field(std::string_view n) const;
};

/// A registered component type.
struct ComponentType {
  std::string name;
  std::type_index type = typeid(void);
  std::string baseName;  ///< a registered base whose fields and methods this type also has
  std::vector<FieldInfo> fields;
  std::vector<MethodInfo> methods;
  /// Parameterless methods offered as authoring commands ("Run", "Apply"), in registration order.
  std::vector<std::string> commands;
  std::function<std::unique_ptr<Component>()> create;
  void* (*toDerived)(Component&) = nullptr;  ///< Component& to the address its fields are relative to
};

/// Adds fields and methods to a component type being registered.
template <class T>
class ComponentBuilder {
 public:
  explicit ComponentBuilder(ComponentType& t) : type_(&t) {}
  /// A field, loadable, savable and copyable; its default is its value after construction.
  template <class C, class F>
  ComponentBuilder& field(std::string name, F C::*member) {
    static_assert(std::is_base_of_v<C, T>);
    type_->fields.push_back({std::move(name), &valueType<F>(), std::make_shared<detail::MemberSlot<T, F>>(member)});
    type_->fields.back().group = group_;
    return *this;
  }
  /// A method callable by name from bindings: void() or void(int|float|bool|const std::string&).
  template <class C>
  ComponentBuilder& method(std::string name, void (C::*fn)()) {
    return add(std::move(name), ParamKind::None, [fn](Component& c, const BindingArgument&) { (self(c).*fn)(); });
  }
  template <class C>
  ComponentBuilder& method(std::string name, void (C::*fn)(int)) {
    return add(std::move(name), ParamKind::Int,
               [fn](Component& c, const BindingArgument& a) { (self(c).*fn)(std::get<int>(a)); });
  }
  template <class C>
  ComponentBuilder& method(std::string name, void (C::*fn)(float)) {
    return add(std::move(name), ParamKind::Float,
               [fn](Component& c, const BindingArgument& a) { (self(c).*fn)(std::get<float>(a)); });
  }
  template <class C>
  ComponentBuilder& method(std::string name, void (C::*fn)(bool)) {
    return add(std::move(name), ParamKind::Bool,
               [fn](Component& c, const BindingArgument& a) { (self(c).*fn)(std::get<bool>(a)); });
  }
  template <class C>
  ComponentBuilder& method(std::string name, void (C::*fn)(const std::string&)) {
    return add(std::move(name), ParamKind::String,
               [fn](Component& c, const BindingArgument& a) { (self(c).*fn)(std::get<std::string>(a)); });
  }
  /// A parameterless method that is also an authoring command of the type.
  template <class C>
  ComponentBuilder& command(std::string name, void (C::*fn)()) {
    type_->commands.push_back(name);
    return method(std::move(name), fn);
  }
  /// Fields registered after this are shown under `header` (empty: no header).
  ComponentBuilder& group(std::string header) {
    group_ = std::move(header);
    return *this;
  }
  /// The tooltip of the field registered last.
  ComponentBuilder& hint(std::string text) {
    last().hint = std::move(text);
    return *this;
  }
  /// The authoring range of the number field registered last.
  ComponentBuilder& range(float lo, float hi) {
    last().hasRange = true, last().rangeMin = lo, last().rangeMax = hi;
    return *this;
  }
  /// The reference field registered last must not be empty in a scene: the check reports it when it is.
  ComponentBuilder& required() {
    last().required = true;
    return *this;
  }
  /// The field registered last is stored but not offered for editing.
  ComponentBuilder& hidden() {
    last().hidden = true;
    return *this;
  }
  /// The value names of the enum field registered last, from 0 up.
  ComponentBuilder& names(std::vector<std::string> valueNames) {
    last().enumNames = std::move(valueNames);
    return *this;
  }
  /// Inherits the fields and methods of a registered base component type.
  template <class B>
  ComponentBuilder& base() {
    static_assert(std::is_base_of_v<B, T>);
    type_->baseName = B::TypeName;
    return *this;
  }

 private:
  static T& self(Component& c) { return static_cast<T&>(c); }
  FieldInfo& last() {
    if (type_->fields.empty()) throw ArgumentError(std::string(type_->name) + ": a field option before any field.");
    return type_->fields.back();
  }
  ComponentBuilder& add(std::string name, ParamKind p, std::function<void(Component&, const BindingArgument&)> f) {
    type_->methods.push_back({std::move(name), p, std::move(f)});
    return *this;
  }
  ComponentType* type_;
  std::string group_;
};

/// Adds fields to a record or asset type being registered.
template <class T>
class RecordBuilder {
 public:
  explicit RecordBuilder(RecordType& t) : type_(&t) {}
  template <class C, class F>
  RecordBuilder& field(std::string name, F C::*member) {
    static_assert(std::is_base_of_v<C, T>);
    type_->fields.push_back({std::move(name), &valueType<F>(), std::make_shared<detail::MemberSlot<T, F>>(member)});
    return *this;
  }
  /// The tooltip of the field registered last.
  RecordBuilder& hint(std::string text) {
    if (type_->fields.empty()) throw ArgumentError(type_->name + ": a hint before any field.");
    type_->fields.back().hint = std::move(text);
    return *this;
  }

 private:
  RecordType* type_;
};

/// The registry: registration, creation by name, field-wise copy, and standalone JSON of values.
class TypeRegistry {
 public:
  TypeRegistry();
  ~TypeRegistry();
  TypeRegistry(const TypeRegistry&) = delete;
  TypeRegistry& operator=(const TypeRegistry&) = delete;

  /// Registers (or re-opens) component type T, named T::TypeName.
  template <class T>
  ComponentBuilder<T> component() {
    static_assert(std::is_base_of_v<Component, T> && std::is_default_constructible_v<T>);
    ComponentType& t = addComponent(T::TypeName, typeid(T));
    t.create = [] { return std::unique_ptr<Component>(new T()); };
    t.toDerived = [](Component& c) -> void* { return static_cast<T*>(&c); };
    return ComponentBuilder<T>(t);
  }
  /// Registers a record type held by value.
  template <class T>
  RecordBuilder<T> record(std::string name) {
    RecordType& t = addRecord(std::move(name), typeid(T), false);
    t.makeShared = [] { return std::static_pointer_cast<void>(std::make_shared<T>()); };
    return RecordBuilder<T>(t);
  }
  /// Registers an asset type: a JSON file of its fields under content/, loaded once and shared.
  template <class T>
  RecordBuilder<T> asset(std::string name) {
    RecordType& t = addRecord(std::move(name), typeid(T), true);
    t.makeShared = [] { return std::static_pointer_cast<void>(std::make_shared<T>()); };
    return RecordBuilder<T>(t);
  }

  const ComponentType* findComponent(std::string_view name) const;
  /// The type, or MissingKeyError naming it.
  const ComponentType& componentType(std::string_view name) const;
  const RecordType* findRecord(std::type_index type) const;
  const RecordType* findRecord(std::string_view name) const;
  /// Every field of a component type, its registered bases' first.
  std::vector<const FieldInfo*> fieldsOf(const ComponentType& t) const;
  /// The authoring commands of a type, its registered bases' first.
  std::vector<std::string> commandsOf(const ComponentType& t) const;
  /// The field by name on the type or its bases, or nullptr.
  const FieldInfo* findField(const ComponentType& t, std::string_view name) const;
  /// The method by name on the type or its bases, or nullptr.
  const MethodInfo* findMethod(const ComponentType& t, std::string_view name) const;
  std::vector<const ComponentType*> componentTypes() const;

  /// A new component of the named type; MissingKeyError when unknown.
  std::unique_ptr<Component> create(std::string_view typeName) const;
  /// Copies every registered field of `from` into `to` (same type).
  void copyFields(const Component& from, Component& to) const;

  /// Any registered value (record, list, number...) as JSON text; references by object id.
  template <class T>
  std::string toJson(const T& value) const { return valueToJson(valueType<T>(), &value); }
  /// A value read from JSON text; ContentError naming the field on bad input.
  template <class T>
  T fromJson(const std::string& text) const {
    T v{};
    valueFromJson(valueType<T>(), &v, text);
    return v;
  }
  std::string valueToJson(const ValueType& t, const void* value) const;
  void valueFromJson(const ValueType& t, void* value, const std::string& text) const;

 private:
  ComponentType& addComponent(const char* name, std::type_index type);
  RecordType& addRecord(std::string name, std::type_index type, bool isAsset);
  std::unordered_map<std::string, std::unique_ptr<ComponentType>> components_;
  std::unordered_map<std::string, std::unique_ptr<RecordType>> recordsByName_;
  std::unordered_map<std::type_index, RecordType*> records_;
};

/// Adds a registered component type to an object; in authoring mode it also runs the authoring reset, the way
/// the authoring view attaches a component (a positioner brings its volume). MissingKeyError when unknown.
Component& attachComponent(SceneObject& obj, std::string_view typeName);

/// Calls a registered method by name; MissingKeyError naming type and method when there is none.
void callMethod(Component& target, const std::string& method, const BindingArgument& argument = {});

/// Registers the content module's own types (none of its own yet beyond what scenes need).
void registerContentTypes(TypeRegistry& r);

}  // namespace sky
