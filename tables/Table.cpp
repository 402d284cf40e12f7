#include "tables/Table.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace lw::tables {
namespace {

std::string Lower(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return result;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && text.front() == ' ')
    text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ')
    text.remove_suffix(1);
  return text;
}

// One field of a Locate call with its key already in the field's own representation.
struct LocateKey {
  std::size_t field;
  bool text;
  Value key;
};

bool Matches(const LocateKey& key, const Value& stored, const LocateOptions& options) {
  if (!key.text) return stored == key.key;
  static const std::string kEmpty;
  const auto* storedText = std::get_if<std::string>(&stored);
  const std::string& have = storedText ? *storedText : kEmpty;
  const auto* keyText = std::get_if<std::string>(&key.key);
  const std::string& want = keyText ? *keyText : kEmpty;
  if (options.partialKey) {
    return options.caseInsensitive ? StartsWithIgnoringCase(have, want) : have.starts_with(want);
  }
  return options.caseInsensitive ? EqualsIgnoringCase(have, want) : have == want;
}

}  // namespace

// ---- Field ----

const FieldDef& Field::Def() const {
  return table_->fields_[index_];
}
bool Field::IsNull() const {
  return std::holds_alternative<std::monostate>(AsValue());
}
const Value& Field::AsValue() const {
  return table_->Current().values[index_];
}
std::string Field::AsString() const {
  return ValueAsString(Def(), AsValue());
}
std::int32_t Field::AsInteger() const {
  return ValueAsInteger(Def(), AsValue());
}
std::int64_t Field::AsLargeInt() const {
  return ValueAsLargeInt(Def(), AsValue());
}
bool Field::AsBoolean() const {
  return ValueAsBoolean(Def(), AsValue());
}
double Field::AsFloat() const {
  return ValueAsFloat(Def(), AsValue());
}
double Field::AsDateTime() const {
  return ValueAsDateTime(Def(), AsValue());
}

void Field::SetValue(Value value) {
  table_->SetCurrentValue(index_, std::move(value));
}
void Field::SetAsString(std::string_view text) {
  SetValue(std::string(text));
}
void Field::SetAsInteger(std::int32_t value) {
  SetValue(std::int64_t{value});
}
void Field::SetAsLargeInt(std::int64_t value) {
  SetValue(value);
}
void Field::SetAsBoolean(bool value) {
  SetValue(value);
}
void Field::SetAsFloat(double value) {
  SetValue(value);
}
void Field::SetAsDateTime(double value) {
  if (Def().type != FieldType::DateTime && Def().type != FieldType::Date) {
    throw TableError("field \"" + Def().name + "\": a " + std::string(FieldTypeName(Def().type)) +
                     " field cannot hold a date-time");
  }
  SetValue(value);
}
void Field::Clear() {
  SetValue(std::monostate{});
}

// ---- Table ----

Table::Table(const std::vector<FieldDef>& fields) {
  for (const FieldDef& def : fields)
    AddField(def);
}

Table::~Table() = default;

void Table::AddField(const FieldDef& def) {
  if (!IsEmpty()) throw TableError("fields can only be added to a table without records");
  if (def.name.empty()) throw TableError("a field needs a name");
  if (def.name.size() > std::numeric_limits<std::uint16_t>::max()) {
    throw TableError("field name too long");
  }
  if (fields_.size() >= std::numeric_limits<std::uint16_t>::max()) {
    throw TableError("too many fields");
  }
  if (FindField(def.name)) throw TableError("duplicate field \"" + def.name + "\"");
  if (def.type == FieldType::String && def.size == 0) {
    throw TableError("String field \"" + def.name + "\" needs a size");
  }
  if (def.type == FieldType::AutoInc && autoIncField_) {
    throw TableError("a table has at most one AutoInc field");
  }
  if (def.type == FieldType::AutoInc) autoIncField_ = fields_.size();
  fieldByLowerName_.emplace(Lower(def.name), fields_.size());
  fields_.push_back(def);
}

void Table::AddField(std::string name, FieldType type, std::uint32_t size) {
  AddField(FieldDef{std::move(name), type, size});
}

std::optional<std::size_t> Table::FindField(std::string_view name) const {
  const auto found = fieldByLowerName_.find(Lower(name));
  if (found == fieldByLowerName_.end()) return std::nullopt;
  return found->second;
}

std::size_t Table::FieldIndex(std::string_view name) const {
  if (const auto index = FindField(name)) return *index;
  throw TableError("no field \"" + std::string(name) + "\"");
}

Field Table::FieldAt(std::size_t index) {
  if (index >= fields_.size()) throw TableError("no field number " + std::to_string(index));
  return Field(this, index);
}

std::ptrdiff_t Table::RecNo() const {
  return current_ ? static_cast<std::ptrdiff_t>(records_.IndexOf(current_)) : -1;
}

void Table::First() {
  current_ = records_.First();
  bof_ = true;
  eof_ = current_ == nullptr;
}

void Table::Last() {
  current_ = records_.Last();
  eof_ = true;
  bof_ = current_ == nullptr;
}

void Table::Next() {
  if (!current_) return;
  if (auto* next = detail::RecordTree::Next(current_)) {
    current_ = next;
    eof_ = false;
  } else {
    eof_ = true;
  }
  bof_ = false;
}

void Table::Prior() {
  if (!current_) return;
  if (auto* prior = detail::RecordTree::Prior(current_)) {
    current_ = prior;
    bof_ = false;
  } else {
    bof_ = true;
  }
  eof_ = false;
}

void Table::MoveTo(std::size_t index) {
  if (index >= records_.Size()) {
    throw TableError("record " + std::to_string(index) + " does not exist (" +
                     std::to_string(records_.Size()) + " records)");
  }
  current_ = records_.At(index);
  bof_ = eof_ = false;
}

std::unique_ptr<detail::RecordNode> Table::NewRecord() {
  auto node = std::make_unique<detail::RecordNode>();
  node->values.resize(fields_.size());
  return node;
}

void Table::InsertAt(std::size_t index) {
  if (autoIncField_ && nextAutoInc_ > std::numeric_limits<std::int32_t>::max()) {
    throw TableError("the auto-increment field has run out of numbers");
  }
  Notify([&](TableObserver& o) { o.BeforeInsert(*this, index); });
  auto node = NewRecord();
  node->serial = nextSerial_;
  if (autoIncField_) node->values[*autoIncField_] = nextAutoInc_;
  // Everything that can throw happens before the tree takes the node.
  const auto slot = bySerial_.emplace(node->serial, nullptr).first;
  current_ = records_.Insert(index, std::move(node));
  slot->second = current_;
  ++nextSerial_;
  if (autoIncField_) ++nextAutoInc_;
  bof_ = eof_ = false;
  Notify([&](TableObserver& o) { o.AfterInsert(*this, index); });
}

void Table::Append() {
  InsertAt(records_.Size());
}

void Table::Insert() {
  InsertAt(current_ ? records_.IndexOf(current_) : 0);
}

void Table::Delete() {
  detail::RecordNode& doomed = Current();
  const std::size_t index = records_.IndexOf(&doomed);
  Notify([&](TableObserver& o) { o.BeforeDelete(*this, index); });
  detail::RecordNode* next = detail::RecordTree::Next(&doomed);
  bySerial_.erase(doomed.serial);
  records_.Erase(&doomed);
  if (next) {
    current_ = next;
    eof_ = false;
  } else {
    current_ = records_.Last();
    eof_ = true;
  }
  bof_ = current_ == nullptr;
  Notify([&](TableObserver& o) { o.AfterDelete(*this, index); });
}

void Table::EmptyTable() {
  records_.Clear();
  bySerial_.clear();
  current_ = nullptr;
  bof_ = eof_ = true;
  Notify([&](TableObserver& o) { o.AfterReset(*this); });
}

bool Table::Locate(std::string_view fieldNames, const std::vector<Value>& keys,
                   LocateOptions options) {
  std::vector<LocateKey> prepared;
  std::size_t start = 0;
  while (start <= fieldNames.size()) {
    std::size_t end = fieldNames.find(';', start);
    if (end == std::string_view::npos) end = fieldNames.size();
    const std::size_t field = FieldIndex(Trim(fieldNames.substr(start, end - start)));
    prepared.push_back(LocateKey{field, IsTextType(fields_[field].type), {}});
    start = end + 1;
  }
  if (prepared.size() != keys.size()) {
    throw TableError("Locate got " + std::to_string(keys.size()) + " keys for " +
                     std::to_string(prepared.size()) + " fields");
  }
  for (std::size_t i = 0; i < prepared.size(); ++i) {
    FieldDef def = fields_[prepared[i].field];
    if (prepared[i].text) def.type = FieldType::Memo;  // a key longer than the field never matches
    prepared[i].key = ConvertForField(def, keys[i]);
  }
  for (auto* node = records_.First(); node; node = detail::RecordTree::Next(node)) {
    const bool all = std::all_of(prepared.begin(), prepared.end(), [&](const LocateKey& key) {
      return Matches(key, node->values[key.field], options);
    });
    if (all) {
      current_ = node;
      bof_ = eof_ = false;
      return true;
    }
  }
  return false;
}

const Value& Table::ValueAt(std::size_t row, std::size_t field) const {
  if (row >= records_.Size() || field >= fields_.size()) {
    throw TableError("no value at record " + std::to_string(row) + ", field " +
                     std::to_string(field));
  }
  return records_.At(row)->values[field];
}

const std::vector<Value>& Table::RowValues(std::size_t row) const {
  if (row >= records_.Size()) throw TableError("no record " + std::to_string(row));
  return records_.At(row)->values;
}

std::string Table::TextAt(std::size_t row, std::size_t field) const {
  const Value& value = ValueAt(row, field);
  return ValueAsString(fields_[field], value);
}

std::string Table::TextAt(std::size_t row, std::string_view fieldName) const {
  return TextAt(row, FieldIndex(fieldName));
}

Bookmark Table::GetBookmark() const {
  return Bookmark(Current().serial);
}

Bookmark Table::BookmarkAt(std::size_t row) const {
  if (row >= records_.Size()) throw TableError("no record " + std::to_string(row));
  return Bookmark(records_.At(row)->serial);
}

bool Table::BookmarkValid(const Bookmark& bookmark) const {
  return bySerial_.contains(bookmark.serial_);
}

void Table::GotoBookmark(const Bookmark& bookmark) {
  const auto found = bySerial_.find(bookmark.serial_);
  if (found == bySerial_.end()) throw TableError("the bookmark's record no longer exists");
  current_ = found->second;
  bof_ = eof_ = false;
}

std::optional<std::size_t> Table::IndexOf(const Bookmark& bookmark) const {
  const auto found = bySerial_.find(bookmark.serial_);
  if (found == bySerial_.end()) return std::nullopt;
  return records_.IndexOf(found->second);
}

void Table::AddObserver(TableObserver* observer) {
  observers_.push_back(observer);
}

void Table::RemoveObserver(TableObserver* observer) {
  observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

void Table::DisableControls() {
  ++disabledCount_;
}

void Table::EnableControls() {
  if (disabledCount_ == 0) return;
  if (--disabledCount_ == 0 && changedWhileDisabled_) {
    changedWhileDisabled_ = false;
    Notify([&](TableObserver& o) { o.AfterReset(*this); });
  }
}

detail::RecordNode& Table::Current() const {
  if (!current_) throw TableError("the table has no current record");
  return *current_;
}

void Table::SetCurrentValue(std::size_t field, Value value) {
  detail::RecordNode& record = Current();
  const FieldDef& def = fields_[field];
  if (def.type == FieldType::AutoInc) {
    throw TableError("field \"" + def.name + "\" is numbered by the table and cannot be set");
  }
  record.values[field] = ConvertForField(def, std::move(value));
  if (!observers_.empty()) {
    const std::size_t row = records_.IndexOf(&record);
    Notify([&](TableObserver& o) { o.AfterEdit(*this, row, field); });
  }
}

}  // namespace lw::tables
