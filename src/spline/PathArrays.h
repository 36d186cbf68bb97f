// Checked access to the arrays of a Path, with errors that name the field.
#pragma once
#include <string>

#include "platform/core/Errors.h"
#include "spline/Path.h"

namespace skytoss::path_detail {

/// Entry i of a path array; IndexOutOfRangeError naming the field when absent or out of range.
inline sky::Vector3& at(const Path::Array& a, int i, const char* field) {
  int n = a ? static_cast<int>(a->size()) : 0;
  if (i < 0 || i >= n)
    throw sky::IndexOutOfRangeError("Path." + std::string(field) + ": index " + std::to_string(i) +
                                    " is out of range (" + std::to_string(n) + " entries).");
  return (*a)[static_cast<size_t>(i)];
}

/// Appends to a path array, creating it when absent.
inline void append(Path::Array& a, const sky::Vector3& v) {
  if (!a) a = std::make_shared<std::vector<sky::Vector3>>();
  a->push_back(v);
}

}  // namespace skytoss::path_detail
