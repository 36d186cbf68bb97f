/*
 * Converts between JSON and typed values in memory, steered by ValueType descriptions. Reading
 * passes from readFields to readValue and back again for nested records, and collects problems
 * with their field path in the context's error list, so one pass can report several. Object
 * references are not resolved while reading but queued in the context for later. Writing mirrors
 * this with writeFields and writeValue, but throws when a record type is not registered. The two
 * TypeRegistry functions at the end wrap both directions for a single value held as text.
 */
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/content/AssetStore.h"
#include "JsonParseInternal.h"
#include "JsonValueInternal.h"
#include "platform/core/SceneObject.h"
#include "platform/math/FloatChars.h"

namespace sky::content {

// Parts of the place that are empty are left out, so an error with only a file and a field reads:
// file '...', field '...': message.
std::string describe(const Where& w, const std::string& field, const std::string& message) {
  std::string s = "file '" + shortName(w.file) + "'";
  if (!w.object.empty()) s += ", object '" + shortName(w.object) + "'";
  if (!w.component.empty()) s += ", component '" + shortName(w.component) + "'";
  if (!field.empty()) s += ", field '" + shortName(field) + "'";
  return s + ": " + message;
}

// One message per line without a trailing line break; an empty list gives an empty string.
std::string ErrorList::joined() const {
  std::string s;
  for (auto& m : messages) {
    if (!s.empty()) s += "\n";
    s += m;
  }
  return s;
}

// The names complete the phrase "expected ..., got ...", hence the articles. Integer and Unsigned
// differ only in storage, so both read as an integer.
const char* jsonTypeName(JsonRef j) {
  switch (j.kind()) {
    case NodeKind::Null: return "null";
    case NodeKind::Bool: return "a boolean";
    case NodeKind::Integer:
    case NodeKind::Unsigned: return "an integer";
    case NodeKind::Float: return "a number";
    case NodeKind::String: return "a string";
    case NodeKind::Array: return "an array";
    case NodeKind::Object: return "an object";
  }
  return "an unknown value";
}

const char* jsonTypeName(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "a boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "an integer";
    case Json::value_t::number_float: return "a number";
    case Json::value_t::string: return "a string";
    case Json::value_t::array: return "an array";
    case Json::value_t::object: return "an object";
    default: return "an unknown value";
  }
}

Json writeFloat(float f) {
  // JSON has no notation for infinity or NaN, so they become null.
  if (!std::isfinite(f)) return nullptr;
  // Widening 0.1f directly would print as 0.10000000149011612; going through the shortest decimal
  // keeps it 0.1.
  const double d = shortestDecimalOf(f);
  // Whole numbers are written without a fraction, 2 and not 2.0. Below 1e15 a double holds every
  // integer exactly, so the cast loses nothing.
  if (d == std::floor(d) && std::fabs(d) < 1e15) return static_cast<int64_t>(d);
  return d;
}

namespace {

// Only records the error and returns; callers have to leave the slot alone themselves.
void wrongType(ReadContext& ctx, const std::string& field, const char* expected, JsonRef j) {
  ctx.errors->add(ctx.where, field, std::string("expected ") + expected + ", got " + jsonTypeName(j));
}

/// Whether a number is finite as a 32-bit float (a literal past the range would be infinity).
bool fitsFloat(JsonRef j) {
  const double d = j.number();
  // The comparison is made in double, because converting a double past the float range to float is
  // undefined. 1e39 is finite as a double but is refused here.
  return std::isfinite(d) && std::fabs(d) <= double(std::numeric_limits<float>::max());
}

void outOfFloatRange(ReadContext& ctx, const std::string& field, JsonRef j) {
  ctx.errors->add(ctx.where, field, "the number is past the range of a 32-bit float (largest 3.4028235e38)");
}

// Fills `out` as it goes and may stop halfway, so callers read into a local array and assign the
// field only on true. Entries beyond the array's length keep what the caller put there.
bool readNumbers(JsonRef j, float* out, size_t minN, size_t maxN, ReadContext& ctx, const std::string& field,
                 const char* expected) {
  if (!j.isArray() || j.size() < minN || j.size() > maxN) {
    wrongType(ctx, field, expected, j);
    return false;
  }
  size_t i = 0;
  for (JsonRef e : j) {
    if (!e.isNumber()) {
      wrongType(ctx, field, expected, j);
      return false;
    }
    if (!fitsFloat(e)) {
      outOfFloatRange(ctx, field, e);
      return false;
    }
    out[i++] = static_cast<float>(e.number());
  }
  return true;
}

// Expects an integer. Non-negative literals arrive as Unsigned and negative ones as Integer, so
// each range is checked in the form the node holds, before any narrowing.
bool enumAccepts(const ValueType& type, JsonRef j) {
  if (type.enumOpen) {
    const int64_t bits = 8 * type.enumSize;
    if (bits >= 64) return !j.isUnsigned() || j.unsignedValue() <= uint64_t(INT64_MAX);
    // The field counts as signed: one byte accepts -128 to 127.
    const int64_t lo = -(int64_t(1) << (bits - 1)), hi = (int64_t(1) << (bits - 1)) - 1;
    return !j.isUnsigned() ? j.integer() >= lo && j.integer() <= hi : j.unsignedValue() <= uint64_t(hi);
  }
  // Closed enums keep their values as a 128-bit map in two 64-bit words, so anything outside 0 to
  // 127 has no bit and must be refused before indexing.
  if (j.isUnsigned() ? j.unsignedValue() > 127 : (j.integer() < 0 || j.integer() > 127)) return false;
  const int v = static_cast<int>(j.integer());
  if (type.enumBitSet) {
    // Combines all named values into one mask. With 1, 2 and 4 named the mask is 7: 5 passes, 8
    // does not, and 0 always passes.
    uint64_t bits = 0;
    for (int n = 0; n < 128; ++n)
      if ((type.enumNamed[n / 64] >> (n % 64)) & 1) bits |= uint64_t(n);
    return (uint64_t(v) & ~bits) == 0;
  }
  return ((type.enumNamed[v / 64] >> (v % 64)) & 1) != 0;
}

// Writes exactly as many bytes as the enum has, so neighbouring fields stay untouched. The caller
// has checked the range through enumAccepts. memcpy avoids accessing the slot through a type it
// does not have.
void storeEnum(void* slot, int size, int64_t v) {
  switch (size) {
    case 1: { int8_t x = static_cast<int8_t>(v); std::memcpy(slot, &x, 1); break; }
    case 2: { int16_t x = static_cast<int16_t>(v); std::memcpy(slot, &x, 2); break; }
    case 4: { int32_t x = static_cast<int32_t>(v); std::memcpy(slot, &x, 4); break; }
    default: std::memcpy(slot, &v, 8); break;
  }
}

// The counterpart of storeEnum. Narrow values are sign-extended, so a byte 0xFF comes back as -1.
int64_t loadEnum(const void* slot, int size) {
  switch (size) {
    case 1: { int8_t x; std::memcpy(&x, slot, 1); return x; }
    case 2: { int16_t x; std::memcpy(&x, slot, 2); return x; }
    case 4: { int32_t x; std::memcpy(&x, slot, 4); return x; }
    default: { int64_t x; std::memcpy(&x, slot, 8); return x; }
  }
}

// Clears the slot at once for null; anything else is only checked for shape and queued. `method`
// goes along with the entry: the binding's method name, or empty for a plain reference.
void readRef(const ValueType& type, void* slot, JsonRef j, ReadContext& ctx, const std::string& field,
             const std::string& method) {
  if (j.isNull()) {
    if (type.kind == ValueKind::ObjectRef) type.setObject(slot, nullptr);
    else type.setComponent(slot, nullptr);
    return;
  }
  bool shaped = false;
  if (j.isObject()) {
    // Needs a string under "ref" or "template"; beyond these two keys only a string "component" is
    // allowed. {"ref":"a","component":"B"} passes, {"ref":"a","x":1} does not.
    JsonRef ref = j.find("ref"), templ = j.find("template");
    shaped = (ref.valid() && ref.isString()) || (templ.valid() && templ.isString());
    if (shaped)
      for (JsonRef m : j)
        if (m.key() != "ref" && m.key() != "template" && (m.key() != "component" || !m.isString())) shaped = false;
  }
  if (!shaped) {
    wrongType(ctx, field, "a reference {\"ref\": \"objectId\"}", j);
    return;
  }
  if (!ctx.refs) {
    ctx.errors->add(ctx.where, field, "object references are only allowed in scenes and templates");
    return;
  }
  // The entry holds the raw slot address and a JsonRef, so neither the owner nor the parsed tree
  // may move or go away until the queue is worked off.
  ctx.refs->push_back({&type, slot, j, ctx.where, field, method});
}

void readAsset(const ValueType& type, void* slot, JsonRef j, ReadContext& ctx, const std::string& field) {
  if (j.isNull()) {
    type.setAsset(slot, nullptr);
    return;
  }
  // The size check refuses extra keys next to "asset".
  JsonRef a = j.isObject() && j.size() == 1 ? j.find("asset") : JsonRef();
  if (!a.valid() || !a.isString()) {
    wrongType(ctx, field, "an asset {\"asset\": \"path\"}", j);
    return;
  }
  AssetStore& store = ctx.assets ? *ctx.assets : assets();
  const std::string path(a.string());
  try {
    // A validating pass asks the store about the path and type but leaves the slot as it was.
    if (ctx.validateOnly) store.validate(path, type.type);
    else type.setAsset(slot, store.load(path, type.type));
  } catch (const Error& e) {
    // A failed load becomes an entry for this field, so the rest of the file is still read.
    ctx.errors->add(ctx.where, field, e.what());
  }
}

// Null resets the whole binding. Otherwise only the keys present are changed, and a missing one
// keeps its earlier value.
void readBinding(void* slot, JsonRef j, ReadContext& ctx, const std::string& field) {
  auto& b = *static_cast<Binding*>(slot);
  if (j.isNull()) {
    b = Binding{};
    return;
  }
  if (!j.isObject()) return wrongType(ctx, field, "a binding {\"target\", \"method\", \"argument\"}", j);
  for (JsonRef v : j) {
    const std::string_view k = v.key();
    if (k == "method") {
      if (!v.isString()) wrongType(ctx, field + ".method", "a string", v);
      else b.method = std::string(v.string());
    } else if (k == "argument") {
      // Integers are tested before numbers in general, so 2 is stored as an int and 2.0 as a
      // float. The range check comes first because the cast to int would cut larger values.
      if (v.isNull()) b.argument = std::monostate{};
      else if (v.isBool()) b.argument = v.boolean();
      else if (v.isInteger() && (v.isUnsigned() ? v.unsignedValue() > uint64_t(INT32_MAX)
                                                 : v.integer() < INT32_MIN || v.integer() > INT32_MAX))
        wrongType(ctx, field + ".argument", "a 32-bit integer", v);
      else if (v.isInteger()) b.argument = static_cast<int>(v.integer());
      else if (v.isNumber() && !fitsFloat(v)) outOfFloatRange(ctx, field + ".argument", v);
      else if (v.isNumber()) b.argument = static_cast<float>(v.number());
      else if (v.isString()) b.argument = std::string(v.string());
      else wrongType(ctx, field + ".argument", "an int, float, bool or string", v);
    } else if (k != "target") {
      ctx.errors->add(ctx.where, field, "unknown key '" + shortName(k) + "' in a binding");
    }
  }
  // Read after the loop, so that b.method is already filled in even when "target" stands before
  // "method" in the text.
  if (JsonRef t = j.find("target"); t.valid())
    readRef(valueType<Ref<Component>>(), &b.target, t, ctx, field + ".target", b.method);
}

}  // namespace

// Goes through the members of the JSON, not through the fields, so a field the JSON leaves out
// keeps its current value.
void readFields(const std::vector<const FieldInfo*>& fields, void* owner, JsonRef json, ReadContext& ctx,
                const std::string& prefix) {
  // One string serves all members: it is cut back to the prefix and extended by the key, giving
  // paths such as items[2].speed.
  std::string name = prefix;
  for (JsonRef value : json) {
    const std::string_view key = value.key();
    const FieldInfo* f = nullptr;
    for (const FieldInfo* c : fields)
      if (c->name == key) {
        f = c;
        break;
      }
    name.resize(prefix.size());
    name += key;
    if (!f) {
      ctx.errors->add(ctx.where, name, "unknown field");
      continue;
    }
    readValue(*f->type, f->address(owner), value, ctx, name);
  }
}

// A scalar of the wrong type or range adds an error and leaves its slot unchanged. Lists and
// records are filled piece by piece, so after an error they can hold a mixture of old and new.
void readValue(const ValueType& type, void* slot, JsonRef j, ReadContext& ctx, const std::string& field) {
  switch (type.kind) {
    case ValueKind::Bool:
      if (!j.isBool()) return wrongType(ctx, field, "a boolean", j);
      *static_cast<bool*>(slot) = j.boolean();
      return;
    case ValueKind::Int:
      // The value is compared in the form the node stores, before the cast: 2147483648 is refused,
      // -2147483648 is accepted.
      if (!j.isInteger() || (j.isUnsigned() ? j.unsignedValue() > uint64_t(std::numeric_limits<int>::max())
                                            : (j.integer() < std::numeric_limits<int>::min() ||
                                               j.integer() > std::numeric_limits<int>::max())))
        return wrongType(ctx, field, "a 32-bit integer", j);
      *static_cast<int*>(slot) = static_cast<int>(j.integer());
      return;
    case ValueKind::Int64:
      // Only an Unsigned node can exceed the field, as an Integer node is already an int64.
      if (!j.isInteger() || (j.isUnsigned() && j.unsignedValue() > uint64_t(INT64_MAX)))
        return wrongType(ctx, field, "an integer", j);
      *static_cast<int64_t*>(slot) = j.integer();
      return;
    case ValueKind::Float:
      if (!j.isNumber()) return wrongType(ctx, field, "a number", j);
      if (!fitsFloat(j)) return outOfFloatRange(ctx, field, j);
      *static_cast<float*>(slot) = static_cast<float>(j.number());
      return;
    case ValueKind::Double:
      if (!j.isNumber()) return wrongType(ctx, field, "a number", j);
      // A literal such as 1e999 is valid JSON and reaches this point as infinity.
      if (!std::isfinite(j.number())) return ctx.errors->add(ctx.where, field, "the number is past the range of a double");
      *static_cast<double*>(slot) = j.number();
      return;
    case ValueKind::String:
      if (!j.isString()) return wrongType(ctx, field, "a string", j);
      static_cast<std::string*>(slot)->assign(j.string());
      return;
    case ValueKind::Vector2: {
      float v[2];
      if (readNumbers(j, v, 2, 2, ctx, field, "[x, y]")) *static_cast<Vector2*>(slot) = {v[0], v[1]};
      return;
    }
    case ValueKind::Vector3: {
      float v[3];
      if (readNumbers(j, v, 3, 3, ctx, field, "[x, y, z]")) *static_cast<Vector3*>(slot) = {v[0], v[1], v[2]};
      return;
    }
    case ValueKind::Quaternion: {
      // Three angles and not four components: the stored rotation is built from Euler degrees.
      float v[3];
      if (readNumbers(j, v, 3, 3, ctx, field, "Euler degrees [x, y, z]"))
        *static_cast<Quaternion*>(slot) = Quaternion::euler(v[0], v[1], v[2]);
      return;
    }
    case ValueKind::Color: {
      // Alpha starts at 1, so [r, g, b] gives an opaque colour.
      float v[4] = {0, 0, 0, 1};
      if (readNumbers(j, v, 3, 4, ctx, field, "[r, g, b, a]")) *static_cast<Color*>(slot) = {v[0], v[1], v[2], v[3]};
      return;
    }
    case ValueKind::Enum: {
      if (!j.isInteger()) return wrongType(ctx, field, "an integer (enum)", j);
      if (!enumAccepts(type, j)) {
        // Lists the named values for the message; this runs only once a value has been refused.
        std::string names;
        for (int v = 0; v < 128; ++v)
          if (type.enumNamed[v / 64] >> (v % 64) & 1) names += (names.empty() ? "" : ", ") + std::to_string(v);
        if (type.enumOpen) return wrongType(ctx, field, "an integer that fits the field", j);
        return ctx.errors->add(ctx.where, field,
                               std::to_string(j.integer()) + " is not a value of this field (" +
                                   (type.enumBitSet ? "a combination of the bits of " : "one of ") + names + ")");
      }
      storeEnum(slot, type.enumSize, j.integer());
      return;
    }
    case ValueKind::ObjectRef:
    case ValueKind::ComponentRef:
      return readRef(type, slot, j, ctx, field, "");
    case ValueKind::Asset:
      return readAsset(type, slot, j, ctx, field);
    case ValueKind::Binding:
      return readBinding(slot, j, ctx, field);
    case ValueKind::List: {
      if (!j.isArray()) return wrongType(ctx, field, "an array", j);
      // Resized once, before any element is read: readRef may queue the address of an element, and
      // a later growth of the list would move it.
      type.resize(slot, j.size());
      size_t i = 0;
      for (JsonRef e : j) {
        readValue(*type.element, type.at(slot, i), e, ctx, field + "[" + std::to_string(i) + "]");
        ++i;
      }
      return;
    }
    case ValueKind::Record: {
      const RecordType* rec = types().findRecord(type.type);
      if (!rec) return ctx.errors->add(ctx.where, field, "record type " + type.cppName + " is not registered");
      if (!j.isObject()) return wrongType(ctx, field, "an object", j);
      std::vector<const FieldInfo*> fs;
      fs.reserve(rec->fields.size());
      for (auto& f : rec->fields) fs.push_back(&f);
      // The dot makes the record's fields show up as parent.child in messages.
      readFields(fs, slot, j, ctx, field + ".");
      return;
    }
  }
}

namespace {
float cleanAngle(float a) {
  // Rounds to four decimals to hide noise from the conversion to Euler angles. 359.99997 rounds to
  // 360 and is folded to 0.
  float r = std::round(a * 10000.0f) / 10000.0f;
  if (r >= 360.0f || r == 0.0f) r = 0.0f;  // also folds -0
  return r;
}

// Writes null for an empty reference, and also when the context gives no way to name objects or
// the callback answers null.
Json writeRef(const SceneObject* target, const Component* comp, const WriteContext& ctx) {
  if (!target || !ctx.objectRef) return nullptr;
  Json j = ctx.objectRef(*target);
  if (j.is_null() || !comp) return j;
  // The component's type is added only to the "ref" form; any other answer of the callback goes
  // out as it is.
  if (j.contains("ref")) j["component"] = comp->typeName();
  return j;
}
}  // namespace

// Writes every field it is given, also those that hold their default.
Json writeFields(const std::vector<const FieldInfo*>& fields, const void* owner, const WriteContext& ctx) {
  Json out = Json::object();
  for (const FieldInfo* f : fields) out[f->name] = writeValue(*f->type, f->address(owner), ctx);
  return out;
}

Json writeValue(const ValueType& type, const void* slot, const WriteContext& ctx) {
  switch (type.kind) {
    case ValueKind::Bool: return *static_cast<const bool*>(slot);
    case ValueKind::Int: return *static_cast<const int*>(slot);
    case ValueKind::Int64: return *static_cast<const int64_t*>(slot);
    case ValueKind::Float: return writeFloat(*static_cast<const float*>(slot));
    case ValueKind::Double: return *static_cast<const double*>(slot);
    case ValueKind::String: return *static_cast<const std::string*>(slot);
    case ValueKind::Vector2: {
      auto& v = *static_cast<const Vector2*>(slot);
      return Json::array({writeFloat(v.x), writeFloat(v.y)});
    }
    case ValueKind::Vector3: {
      auto& v = *static_cast<const Vector3*>(slot);
      return Json::array({writeFloat(v.x), writeFloat(v.y), writeFloat(v.z)});
    }
    case ValueKind::Quaternion: {
      // The same Euler degrees that readValue expects.
      Vector3 e = static_cast<const Quaternion*>(slot)->eulerAngles();
      return Json::array({writeFloat(cleanAngle(e.x)), writeFloat(cleanAngle(e.y)), writeFloat(cleanAngle(e.z))});
    }
    case ValueKind::Color: {
      auto& c = *static_cast<const Color*>(slot);
      return Json::array({writeFloat(c.r), writeFloat(c.g), writeFloat(c.b), writeFloat(c.a)});
    }
    case ValueKind::Enum: return loadEnum(slot, type.enumSize);
    case ValueKind::ObjectRef: return writeRef(type.getObject(slot), nullptr, ctx);
    case ValueKind::ComponentRef: {
      // The component is named through the object it sits on, plus its type name.
      Component* c = type.componentIn(slot);
      return c ? writeRef(&c->object(), c, ctx) : Json(nullptr);
    }
    case ValueKind::Asset: {
      auto a = type.getAsset(slot);
      AssetStore& store = ctx.assets ? *ctx.assets : assets();
      // An asset for which the store gives no path is written as null, like an empty slot.
      std::string path = a ? store.pathOf(a.get()) : std::string();
      return path.empty() ? Json(nullptr) : Json{{"asset", path}};
    }
    case ValueKind::Binding: {
      auto& b = *static_cast<const Binding*>(slot);
      Json j = Json::object();
      Component* c = b.target.tryGet();
      j["target"] = c ? writeRef(&c->object(), c, ctx) : Json(nullptr);
      j["method"] = b.method;
      // The JSON type carries the argument's type, since no separate tag is written; readBinding
      // picks the alternative from it.
      std::visit(
          [&](auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::monostate>) j["argument"] = nullptr;
            else if constexpr (std::is_same_v<V, float>) {
              // A whole float is written as 2.0, not 2, so it reads back as a float.
              Json f = writeFloat(v);
              j["argument"] = f.is_number_integer() ? Json(static_cast<double>(v)) : f;
            }
            else j["argument"] = v;
          },
          b.argument);
      return j;
    }
    case ValueKind::List: {
      Json arr = Json::array();
      // The element accessor is the one reading uses and takes a mutable pointer; the list is not
      // changed here.
      void* l = const_cast<void*>(slot);
      size_t n = type.size(slot);
      for (size_t i = 0; i < n; ++i) arr.push_back(writeValue(*type.element, type.at(l, i), ctx));
      return arr;
    }
    case ValueKind::Record: {
      const RecordType* rec = types().findRecord(type.type);
      // There is no error list when writing, so this throws where reading would add an entry.
      if (!rec) throw ContentError("Record type " + type.cppName + " is not registered.");
      std::vector<const FieldInfo*> fs;
      for (auto& f : rec->fields) fs.push_back(&f);
      return writeFields(fs, slot, ctx);
    }
  }
  return nullptr;
}

}  // namespace sky::content

namespace sky {

// Writes compact JSON. References become {"ref": id}, and an object without an id becomes null.
std::string TypeRegistry::valueToJson(const ValueType& t, const void* value) const {
  content::WriteContext ctx;
  ctx.objectRef = [](const SceneObject& o) -> content::Json {
    return o.id().empty() ? content::Json(nullptr) : content::Json{{"ref", o.id()}};
  };
  return content::writeValue(t, value, ctx).dump();
}

// Collects all errors and throws them as one ContentError. What was read before or after a bad
// part stays in `value`, so it may be partly changed when this throws.
void TypeRegistry::valueFromJson(const ValueType& t, void* value, const std::string& text) const {
  content::JsonTree tree;
  content::ErrorList errors;
  content::ReadContext ctx;
  // There is no file behind the text, so messages show this placeholder in its place.
  ctx.where.file = "<text>";
  ctx.errors = &errors;
  if (!tree.parse(text)) errors.add(ctx.where, "", "not valid JSON (" + tree.error() + ")");
  else content::readValue(t, value, tree.root(), ctx, "");
  if (!errors.empty()) throw ContentError(errors.joined());
}

}  // namespace sky
