// Reading and writing registered values as JSON; shared by scenes, templates, assets and records.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "JsonTreeInternal.h"
#include "platform/content/TypeRegistry.h"

namespace sky {
class AssetStore;
}

namespace sky::content {

using Json = nlohmann::ordered_json;  // keeps authored key order; cheaper to build than a tree of maps

/// Where a value sits, for messages.
struct Where {
  std::string file;
  std::string object;
  std::string component;
};

/// "file 'f', object 'o', component 'C', field 'x': message".
std::string describe(const Where& w, const std::string& field, const std::string& message);

/// Every error found while reading one file; reading goes on after an error so all are reported.
struct ErrorList {
  std::vector<std::string> messages;
  void add(const Where& w, const std::string& field, const std::string& message) {
    messages.push_back(describe(w, field, message));
  }
  bool empty() const { return messages.empty(); }
  /// All messages, one a line.
  std::string joined() const;
};

/// A reference read from JSON that is resolved once every object of the file exists.
struct PendingRef {
  const ValueType* type;
  void* slot;
  JsonRef json;
  Where where;
  std::string field;
  std::string method;  ///< for a binding's target: the method it must have
};

struct ReadContext {
  Where where;
  ErrorList* errors = nullptr;
  AssetStore* assets = nullptr;
  std::vector<PendingRef>* refs = nullptr;  ///< null: references are not allowed here
  bool validateOnly = false;                ///< check mode: non-JSON assets are not loaded
};

/// Reads `json` into the value at `slot`; errors go to ctx.errors.
void readValue(const ValueType& type, void* slot, JsonRef json, ReadContext& ctx, const std::string& field);
/// Reads the fields of a registered record (or component) from a JSON object.
void readFields(const std::vector<const FieldInfo*>& fields, void* owner, JsonRef json, ReadContext& ctx,
                const std::string& prefix);

struct WriteContext {
  /// JSON of a reference to an object (or a component on it); null when it cannot be named.
  std::function<Json(const SceneObject& target)> objectRef;
  AssetStore* assets = nullptr;
};

Json writeValue(const ValueType& type, const void* slot, const WriteContext& ctx);
Json writeFields(const std::vector<const FieldInfo*>& fields, const void* owner, const WriteContext& ctx);
/// A float written as its shortest decimal form, so files stay readable and round trip exactly.
Json writeFloat(float f);
/// The name of a JSON value's type, for messages.
const char* jsonTypeName(const Json& j);
const char* jsonTypeName(JsonRef j);

}  // namespace sky::content
