#pragma once

#include <cstddef>

namespace lw::tables {

class Table;

/// What a view (a Qt model, a counter in a status bar) needs to follow a table. Rows are 0-based
/// positions. Callbacks run on the thread that changed the table, while that thread still holds
/// the table's lock if it took it; an exception thrown from BeforeInsert cancels the insertion.
class TableObserver {
 public:
  virtual ~TableObserver() = default;
  virtual void BeforeInsert(const Table& /*table*/, std::size_t /*row*/) {}
  virtual void AfterInsert(const Table& /*table*/, std::size_t /*row*/) {}
  virtual void BeforeDelete(const Table& /*table*/, std::size_t /*row*/) {}
  virtual void AfterDelete(const Table& /*table*/, std::size_t /*row*/) {}
  virtual void AfterEdit(const Table& /*table*/, std::size_t /*row*/, std::size_t /*field*/) {}
  /// The contents changed wholesale: emptied, loaded from a stream, or changed while controls
  /// were disabled. Re-read everything.
  virtual void AfterReset(const Table& /*table*/) {}
};

}  // namespace lw::tables
