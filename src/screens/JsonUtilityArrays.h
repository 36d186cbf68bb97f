// JsonUtilityArrays: arrays to and from JSON text as {"Items": [...]}, through the registry's record JSON.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/content/JsonText.h"
#include "platform/content/TypeRegistry.h"

namespace skytoss {

/// Class-wide and generic over the element type: registered records, numbers, strings, vectors.
class JsonUtilityArrays {
 public:
  /// Lets an array be written as a JSON object.
  template <class T>
  struct Wrapper {
    std::vector<T> Items;
  };

  /// {"Items":[...]}, compact.
  template <class T>
  static std::string ToJson(const std::vector<T>& array) {
    return ToJson(array, false);
  }
  /// The same, indented when prettyPrint is true.
  template <class T>
  static std::string ToJson(const std::vector<T>& array, bool prettyPrint) {
    registerWrapper<T>();
    const std::string text = sky::types().toJson(Wrapper<T>{array});
    return prettyPrint ? sky::layoutJson(text, true, "JsonUtilityArrays.ToJson") : text;
  }
  /// The array under "Items", or no array when the object has no "Items". ContentError on text that is not
  /// a JSON object, on malformed JSON, and on items that do not fit T (the error names the item and field).
  template <class T>
  static std::optional<std::vector<T>> FromJson(const std::string& json) {
    if (!sky::jsonHasMember(json, "Items", "JsonUtilityArrays.FromJson")) return std::nullopt;
    registerWrapper<T>();
    return sky::types().fromJson<Wrapper<T>>(json).Items;
  }

 private:
  // One record type per element type, registered on first use under a name that says which.
  template <class T>
  static void registerWrapper() {
    static const bool registered = [] {
      const sky::RecordType* element = sky::types().findRecord(typeid(T));
      const std::string name = "JsonUtilityArrays.Wrapper<" + (element ? element->name : sky::valueType<T>().cppName) + ">";
      sky::types().record<Wrapper<T>>(name).field("Items", &Wrapper<T>::Items);
      return true;
    }();
    (void)registered;
  }
};

}  // namespace skytoss
