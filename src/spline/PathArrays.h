// Checked access to the arrays of a Path, with errors that name the field.
#pragma once
#include <string>

#include "platform/core/CheckedIndex.h"
#include "spline/Path.h"

namespace skytoss::path_detail {

/// Entry i of a path array; IndexOutOfRangeError naming the field when absent or out of range.
inline sky::Vector3& at(const Path::Array& a, int i, const char* field) {
  if (!a) sky::throwIndexOutOfRange("Path", field, i, 0);
  return sky::checkedAt(*a, i, "Path", field);
}

/// Appends to a path array, creating it when absent.
inline void append(Path::Array& a, const sky::Vector3& v) {
  if (!a) a = std::make_shared<std::vector<sky::Vector3>>();
  a->push_back(v);
}

}  // namespace skytoss::path_detail
