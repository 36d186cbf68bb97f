// The platform's error types: what game code may raise and the host reports at callback boundaries.
#pragma once
#include <stdexcept>
#include <string>

namespace sky {

/// Base of every error the platform raises.
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : std::runtime_error(message) {}
};

/// A null or destroyed reference was used.
class MissingObjectError : public Error {
 public:
  using Error::Error;
};

/// An index outside a list.
class IndexOutOfRangeError : public Error {
 public:
  using Error::Error;
};

/// A key or name that is not there.
class MissingKeyError : public Error {
 public:
  using Error::Error;
};

/// An argument the operation cannot take.
class ArgumentError : public Error {
 public:
  using Error::Error;
};

/// Bad authored content: a scene, template or asset that cannot be loaded.
class ContentError : public Error {
 public:
  using Error::Error;
};

}  // namespace sky
