#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tables/DateTime.h"
#include "tables/FieldValue.h"
#include "tables/RecordTree.h"
#include "tables/TableObserver.h"
#include "tables/TableTypes.h"

namespace lw::tables {

class Table;

/// Identifies one record for as long as it exists, whatever is inserted or deleted around it.
/// A bookmark of a deleted record (or of a table emptied or reloaded since) is invalid.
class Bookmark {
 public:
  Bookmark() = default;
  bool operator==(const Bookmark&) const = default;

 private:
  friend class Table;
  explicit Bookmark(std::uint64_t serial) : serial_(serial) {}
  std::uint64_t serial_ = 0;
};

struct LocateOptions {
  bool caseInsensitive = false;  // ASCII letters only
  bool partialKey = false;       // a text field matches when it starts with the key
};

enum class LoadMode {
  Replace,  // the table is emptied first
  Append,   // the file's records are added after the existing ones
};

/// One field of a table, reading and writing whichever record is current at each call (so one
/// Field can be kept across cursor moves). Getters of a null field give "", 0, false or 0.0.
class Field {
 public:
  const FieldDef& Def() const;
  std::size_t Index() const { return index_; }

  bool IsNull() const;
  const Value& AsValue() const;
  std::string AsString() const;
  std::int32_t AsInteger() const;
  std::int64_t AsLargeInt() const;
  bool AsBoolean() const;
  double AsFloat() const;
  double AsDateTime() const;

  /// Setters convert where it makes sense (text to number and back, "" to null) and throw
  /// TableError otherwise. Text longer than a String field's size is cut.
  void SetValue(Value value);
  void SetAsString(std::string_view text);
  void SetAsInteger(std::int32_t value);
  void SetAsLargeInt(std::int64_t value);
  void SetAsBoolean(bool value);
  void SetAsFloat(double value);
  void SetAsDateTime(double value);
  void Clear();

 private:
  friend class Table;
  Field(Table* table, std::size_t index) : table_(table), index_(index) {}
  Table* table_;
  std::size_t index_;
};

/// An in-memory table: named typed fields, records in insertion order, a current record, an
/// optional auto-increment field, bookmarks, change notifications and the binary stream files
/// described in docs/table-stream-format.md.
///
/// Threads: the table does no locking of its own. A thread that changes or reads a table other
/// threads also use takes Lock()/Guard() around every access, including cursor moves; the
/// cursor is shared by all of them.
///
/// Auto-increment: Append and Insert give the new record the counter's value (starting at 1)
/// and count up. EmptyTable and Delete never turn the counter back, so a number is never handed
/// out twice in the table's lifetime.
class Table {
 public:
  Table() = default;
  explicit Table(const std::vector<FieldDef>& fields);
  ~Table();
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  // ---- Structure (fields can be added only while the table has no records) ----
  void AddField(const FieldDef& def);
  void AddField(std::string name, FieldType type, std::uint32_t size = 0);
  const std::vector<FieldDef>& FieldDefs() const { return fields_; }
  std::size_t FieldCount() const { return fields_.size(); }
  /// Field names are compared ignoring ASCII case.
  std::optional<std::size_t> FindField(std::string_view name) const;
  std::size_t FieldIndex(std::string_view name) const;  // throws TableError when unknown
  Field FieldByName(std::string_view name) { return Field(this, FieldIndex(name)); }
  Field FieldAt(std::size_t index);

  // ---- Records and the cursor ----
  std::size_t RecordCount() const { return records_.Size(); }
  bool IsEmpty() const { return records_.Size() == 0; }
  /// Bof is set by First and by Prior on the first record, Eof by Last and by Next on the last;
  /// both are set while the table is empty.
  bool Bof() const { return bof_; }
  bool Eof() const { return eof_; }
  /// 0-based position of the current record; -1 when the table is empty.
  std::ptrdiff_t RecNo() const;
  void First();
  void Next();
  void Prior();
  void Last();
  void MoveTo(std::size_t index);  // throws TableError when index >= RecordCount()

  /// Adds a record of nulls (and the next auto-increment number) at the end; it becomes current.
  void Append();
  /// Adds a record before the current one (at the end of an empty table); it becomes current.
  void Insert();
  /// Deletes the current record. The next record becomes current; after deleting the last
  /// record the new last one does, with Eof set.
  void Delete();
  /// Deletes every record. The auto-increment counter keeps counting.
  void EmptyTable();

  /// Moves to the first record whose fields (names separated by ';') equal the keys and returns
  /// true; leaves the cursor alone and returns false when none does. Keys convert to the field's
  /// type as the setters do; a null key matches a null field, and for text fields "" and null
  /// match each other. The options apply to text fields only.
  bool Locate(std::string_view fieldNames, const std::vector<Value>& keys,
              LocateOptions options = {});

  /// The number the next appended record gets.
  std::int64_t NextAutoIncValue() const { return nextAutoInc_; }

  /// Reads any record without moving the cursor (row < RecordCount(), field < FieldCount()).
  const Value& ValueAt(std::size_t row, std::size_t field) const;
  /// Every value of one record in field order (row < RecordCount()), for readers that want many.
  const std::vector<Value>& RowValues(std::size_t row) const;
  /// ValueAt as the field's text; the name form throws TableError for an unknown field.
  std::string TextAt(std::size_t row, std::size_t field) const;
  std::string TextAt(std::size_t row, std::string_view fieldName) const;

  // ---- Bookmarks ----
  Bookmark GetBookmark() const;                // throws TableError when there is no current record
  Bookmark BookmarkAt(std::size_t row) const;  // throws TableError when row >= RecordCount()
  bool BookmarkValid(const Bookmark& bookmark) const;
  void GotoBookmark(const Bookmark& bookmark);  // throws TableError when it is not valid
  std::optional<std::size_t> IndexOf(const Bookmark& bookmark) const;

  // ---- Notifications ----
  /// Observers are not owned and must be removed before they go away.
  void AddObserver(TableObserver* observer);
  void RemoveObserver(TableObserver* observer);
  /// Silences observers for bulk changes. Calls nest; the last EnableControls sends AfterReset
  /// when anything changed meanwhile.
  void DisableControls();
  void EnableControls();
  bool ControlsDisabled() const { return disabledCount_ > 0; }

  // ---- The lock for loader threads ----
  void Lock() { mutex_.lock(); }
  void Unlock() { mutex_.unlock(); }
  std::mutex& Mutex() { return mutex_; }
  [[nodiscard]] std::unique_lock<std::mutex> Guard() { return std::unique_lock(mutex_); }

  // ---- Stream files (docs/table-stream-format.md); all throw TableStreamError ----
  /// Writes to `<path>.tmp` in the same folder and renames it over `path`; on failure the old
  /// file is untouched and the temporary is removed.
  void SaveToFile(const std::filesystem::path& path) const;
  /// On any error the table is left exactly as it was. After a load in Replace mode the first
  /// record is current; in Append mode the current record stays (the first one when the table
  /// was empty). Observers get one AfterReset.
  void LoadFromFile(const std::filesystem::path& path, LoadMode mode);
  /// Checks, and may correct, each record read (its values in the table's field order) once the
  /// whole file has been read and before anything changes. Answers "" to take the record, or the
  /// problem, which refuses the load as `<name> cannot be loaded: record N: <problem>`.
  using LoadCheck = std::function<std::string(std::size_t record, std::vector<Value>& values)>;
  void LoadFromFile(const std::filesystem::path& path, LoadMode mode, const LoadCheck& check);
  void SaveToStream(std::ostream& out) const;
  /// `sourceName` names the stream in error messages.
  void LoadFromStream(std::istream& in, LoadMode mode, std::string_view sourceName = "stream");

 private:
  friend class Field;
  struct LoadedRecords;

  detail::RecordNode& Current() const;  // throws TableError when there is no current record
  void SetCurrentValue(std::size_t field, Value value);
  std::unique_ptr<detail::RecordNode> NewRecord();
  void InsertAt(std::size_t index);
  void Load(std::istream& in, LoadMode mode, const std::string& name, bool wholeFile,
            const LoadCheck& check = {});
  void Commit(LoadedRecords&& loaded, LoadMode mode);

  template <typename Call>
  void Notify(Call call);

  std::vector<FieldDef> fields_;
  std::unordered_map<std::string, std::size_t> fieldByLowerName_;
  std::optional<std::size_t> autoIncField_;

  detail::RecordTree records_;
  std::unordered_map<std::uint64_t, detail::RecordNode*> bySerial_;
  std::uint64_t nextSerial_ = 1;
  std::int64_t nextAutoInc_ = 1;

  detail::RecordNode* current_ = nullptr;
  bool bof_ = true;
  bool eof_ = true;

  std::vector<TableObserver*> observers_;
  int disabledCount_ = 0;
  bool changedWhileDisabled_ = false;

  std::mutex mutex_;
};

template <typename Call>
void Table::Notify(Call call) {
  if (disabledCount_ > 0) {
    changedWhileDisabled_ = true;
    return;
  }
  for (TableObserver* observer : observers_)
    call(*observer);
}

/// Silences a table's observers for a bulk change and lets them catch up once when it ends,
/// however it ends.
class ControlsDisabled {
 public:
  explicit ControlsDisabled(Table& table) : table_(table) { table_.DisableControls(); }
  ~ControlsDisabled() { table_.EnableControls(); }
  ControlsDisabled(const ControlsDisabled&) = delete;
  ControlsDisabled& operator=(const ControlsDisabled&) = delete;

 private:
  Table& table_;
};

}  // namespace lw::tables
