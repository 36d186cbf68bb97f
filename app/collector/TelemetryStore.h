// Where the collector keeps players' events: PostgreSQL for a studio, SQLite on one machine.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/services/TelemetryEvent.h"

namespace skytoss {

/// A store that cannot be opened or that failed a write or a read.
struct TelemetryStoreError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

/// The events table of one database. Safe to call from many threads at once.
class TelemetryStore {
 public:
  virtual ~TelemetryStore() = default;
  /// How a batch went in: events new to the store, and retries of events it already had.
  struct Stored {
    size_t added = 0;
    size_t duplicates = 0;
  };
  /// Keeps a checked batch in one transaction; it is committed when this returns. Each (install, seq)
  /// is kept once, so a batch sent again adds nothing.
  virtual Stored store(const sky::TelemetryBatch& batch) = 0;
  /// Every event, by install and then by sequence.
  virtual void forEach(const std::function<void(const sky::StoredEvent&)>& visit) = 0;
  /// The kind of store, for the log ("sqlite", "postgresql").
  virtual std::string kind() const = 0;

  /// `sqlite:PATH` or `postgresql://...` (also `postgres://`); the tables are made when missing.
  static std::unique_ptr<TelemetryStore> open(const std::string& dsn);
};

}  // namespace skytoss
