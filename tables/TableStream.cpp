// The binary stream files of a Table; docs/table-stream-format.md describes the bytes.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <limits>
#include <system_error>
#include <unordered_set>

#include "tables/AtomicFile.h"
#include "tables/BinaryIo.h"
#include "tables/Table.h"
#include "tables/TableFileFields.h"

namespace lw::tables {
namespace {

constexpr char kMagic[8] = {'L', 'W', 'T', 'A', 'B', 'L', 'E', '\0'};
constexpr std::uint16_t kFormatVersion = 1;
constexpr std::int64_t kAutoIncLimit = std::numeric_limits<std::int32_t>::max();
// A name of one byte and its length, type code, size and flags.
constexpr std::uint64_t kSmallestFieldDefinition = 2 + 1 + 1 + 4 + 2;

// Which file types load into which table types: the same type, whole numbers among themselves,
// texts among themselves, whole numbers and texts both ways (as decimal text), and the
// floating types among themselves. Anything else would lose meaning, so the load is refused.
bool Compatible(FieldType file, FieldType table) {
  if (file == table) return true;
  const bool fileText = IsTextType(file);
  const bool tableText = IsTextType(table);
  if ((IsWholeNumberType(file) || fileText) && (IsWholeNumberType(table) || tableText)) return true;
  return IsFloatingType(file) && IsFloatingType(table);
}

// Field names of a file, compared as EqualsIgnoringCase compares them.
struct NameHash {
  std::size_t operator()(std::string_view name) const {
    std::size_t hash = 0;
    for (const char c : name)
      hash = hash * 31 + static_cast<unsigned char>(c | 0x20);  // folds ASCII letter case
    return hash;
  }
};
struct NameEqual {
  bool operator()(std::string_view a, std::string_view b) const { return EqualsIgnoringCase(a, b); }
};

bool ValidTypeCode(std::uint8_t code) {
  return code >= static_cast<std::uint8_t>(FieldType::String) &&
         code <= static_cast<std::uint8_t>(FieldType::AutoInc);
}

struct FileField {
  FieldDef def;
  std::optional<std::size_t> target;  // the table's field of the same name
};

Value ReadValue(detail::StreamReader& in, FieldType type, std::size_t record,
                const std::string& field) {
  switch (type) {
    case FieldType::String:
    case FieldType::Memo:
      return in.Text(in.U32());
    case FieldType::Integer:
    case FieldType::AutoInc:
      return std::int64_t{in.I32()};
    case FieldType::LargeInt:
      return in.I64();
    case FieldType::Boolean: {
      const std::uint8_t byte = in.U8();
      if (byte > 1) {
        in.Corrupt("record " + std::to_string(record) + ", field \"" + field + "\": boolean byte " +
                   std::to_string(byte));
      }
      return byte == 1;
    }
    case FieldType::Float:
    case FieldType::DateTime:
    case FieldType::Date:
      return in.F64();
  }
  return std::monostate{};
}

void WriteValue(detail::StreamWriter& out, FieldType type, const Value& value) {
  switch (type) {
    case FieldType::String:
    case FieldType::Memo: {
      const std::string& text = std::get<std::string>(value);
      if (text.size() > std::numeric_limits<std::uint32_t>::max()) {
        throw TableStreamError("a text of more than 4 GiB cannot be saved");
      }
      out.U32(static_cast<std::uint32_t>(text.size()));
      out.Bytes(text);
      return;
    }
    case FieldType::Integer:
    case FieldType::AutoInc:
      out.I32(static_cast<std::int32_t>(std::get<std::int64_t>(value)));
      return;
    case FieldType::LargeInt:
      out.I64(std::get<std::int64_t>(value));
      return;
    case FieldType::Boolean:
      out.U8(std::get<bool>(value) ? 1 : 0);
      return;
    case FieldType::Float:
    case FieldType::DateTime:
    case FieldType::Date:
      out.F64(std::get<double>(value));
      return;
  }
}

void WriteTable(const std::vector<FieldDef>& fields, std::int64_t nextAutoInc,
                const detail::RecordTree& records, std::ostream& stream, const std::string& name) {
  if (records.Size() > std::numeric_limits<std::uint32_t>::max()) {
    throw TableStreamError("cannot save " + name + ": too many records");
  }
  if (fields.empty() && records.Size() != 0) {
    throw TableStreamError("cannot save " + name + ": a table without fields cannot keep records");
  }
  detail::StreamWriter out(stream, name);
  out.Bytes(std::string_view(kMagic, sizeof kMagic));
  out.U16(kFormatVersion);
  out.U16(0);  // flags
  out.U16(static_cast<std::uint16_t>(fields.size()));
  for (const FieldDef& def : fields) {
    out.U16(static_cast<std::uint16_t>(def.name.size()));
    out.Bytes(def.name);
    out.U8(static_cast<std::uint8_t>(def.type));
    out.U32(def.type == FieldType::String ? def.size : 0);
    out.U16(0);  // field flags
  }
  out.I64(nextAutoInc);
  out.U32(static_cast<std::uint32_t>(records.Size()));

  std::string bitmap((fields.size() + 7) / 8, '\0');
  for (const auto* node = records.First(); node; node = detail::RecordTree::Next(node)) {
    std::fill(bitmap.begin(), bitmap.end(), '\0');
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (std::holds_alternative<std::monostate>(node->values[i])) {
        bitmap[i / 8] = static_cast<char>(bitmap[i / 8] | (1 << (i % 8)));
      }
    }
    out.Bytes(bitmap);
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (!std::holds_alternative<std::monostate>(node->values[i])) {
        WriteValue(out, fields[i].type, node->values[i]);
      }
    }
  }
  out.Finish();
}

}  // namespace

struct Table::LoadedRecords {
  std::vector<std::unique_ptr<detail::RecordNode>> records;
  std::int64_t nextAutoInc = 1;
};

void Table::SaveToStream(std::ostream& out) const {
  WriteTable(fields_, nextAutoInc_, records_, out, "stream");
}

void Table::SaveToFile(const std::filesystem::path& path) const {
  try {
    ReplaceFileAtomically(path, [&](std::ostream& out) {
      WriteTable(fields_, nextAutoInc_, records_, out, path.string());
    });
  } catch (const FileSaveError& e) {
    throw TableStreamError(e.what());
  }
}

void Table::LoadFromFile(const std::filesystem::path& path, LoadMode mode) {
  LoadFromFile(path, mode, {});
}

void Table::LoadFromFile(const std::filesystem::path& path, LoadMode mode, const LoadCheck& check) {
  const std::string name = path.string();
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  if (!std::filesystem::exists(status)) throw TableStreamError(name + " does not exist");
  if (std::filesystem::is_directory(status)) {
    throw TableStreamError(name + " is a folder, not a Linkwright table file");
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) throw TableStreamError(name + " cannot be opened");
  Load(in, mode, name, true, check);
}

std::vector<std::string> ReadTableFileFieldNames(const std::filesystem::path& path) {
  const std::string name = path.string();
  std::ifstream stream(path, std::ios::binary);
  if (!stream) throw TableStreamError(name + " cannot be opened");
  detail::StreamReader in(stream, name);
  char magic[sizeof kMagic];
  if (in.ReadUpTo(magic, sizeof magic) < sizeof magic ||
      std::memcmp(magic, kMagic, sizeof magic) != 0) {
    throw TableStreamError(name + " is not a Linkwright table file");
  }
  in.U16();  // version and flags: the load judges them
  in.U16();
  const std::uint16_t fieldCount = in.U16();
  in.ExpectRoomFor(fieldCount, kSmallestFieldDefinition);
  std::vector<std::string> names;
  for (std::uint16_t i = 0; i < fieldCount; ++i) {
    names.push_back(in.Text(in.U16()));
    in.U8();
    in.U32();
    in.U16();
  }
  return names;
}

void Table::LoadFromStream(std::istream& in, LoadMode mode, std::string_view sourceName) {
  Load(in, mode, std::string(sourceName), false);
}

void Table::Load(std::istream& stream, LoadMode mode, const std::string& name, bool wholeFile,
                 const LoadCheck& check) {
  detail::StreamReader in(stream, name);
  const auto refuse = [&](const std::string& problem) {
    throw TableStreamError(name + " cannot be loaded: " + problem);
  };

  char magic[sizeof kMagic];
  const std::size_t got = in.ReadUpTo(magic, sizeof magic);
  if (got < sizeof magic || std::memcmp(magic, kMagic, sizeof magic) != 0) {
    if (got > 0 && got < sizeof magic && std::memcmp(magic, kMagic, got) == 0) in.Truncated();
    throw TableStreamError(name + " is not a Linkwright table file");
  }
  const std::uint16_t version = in.U16();
  if (version == 0) in.Corrupt("format version 0");
  if (version > kFormatVersion) {
    throw TableStreamError(name + " was written by a newer version of Linkwright (table format " +
                           std::to_string(version) + "; this version reads up to " +
                           std::to_string(kFormatVersion) + ")");
  }
  if (const std::uint16_t flags = in.U16(); flags != 0) {
    throw TableStreamError(name + " uses table format features this version does not know (flags " +
                           std::to_string(flags) + ")");
  }

  const std::uint16_t fieldCount = in.U16();
  in.ExpectRoomFor(fieldCount, kSmallestFieldDefinition);
  std::vector<FileField> fileFields(fieldCount);
  std::unordered_set<std::string, NameHash, NameEqual>
      names;                                 // finds a repeated name in linear time
  std::optional<std::size_t> autoIncSource;  // file field feeding the table's AutoInc field
  for (std::size_t i = 0; i < fileFields.size(); ++i) {
    FieldDef& def = fileFields[i].def;
    def.name = in.Text(in.U16());
    const std::uint8_t type = in.U8();
    def.size = in.U32();
    const std::uint16_t fieldFlags = in.U16();
    if (def.name.empty()) in.Corrupt("field " + std::to_string(i) + " has no name");
    if (!ValidTypeCode(type)) {
      in.Corrupt("field \"" + def.name + "\" has the unknown type code " + std::to_string(type));
    }
    def.type = static_cast<FieldType>(type);
    if (def.type == FieldType::String && def.size == 0) {
      in.Corrupt("String field \"" + def.name + "\" has size 0");
    }
    if (fieldFlags != 0) in.Corrupt("field \"" + def.name + "\" has unknown flags");
    if (!names.insert(def.name).second) {
      in.Corrupt("field \"" + def.name + "\" appears twice");
    }
    fileFields[i].target = FindField(def.name);
    if (const auto target = fileFields[i].target) {
      const FieldDef& mine = fields_[*target];
      if (!Compatible(def.type, mine.type)) {
        refuse("field \"" + def.name + "\" is " + std::string(FieldTypeName(def.type)) +
               " in the file but " + std::string(FieldTypeName(mine.type)) + " in the table");
      }
      if (target == autoIncField_) autoIncSource = i;
    }
  }
  const std::int64_t fileNextAutoInc = in.I64();
  if (fileNextAutoInc < 1 || fileNextAutoInc > kAutoIncLimit + 1) {
    in.Corrupt("auto-increment counter " + std::to_string(fileNextAutoInc));
  }
  const std::uint32_t recordCount = in.U32();
  std::vector<unsigned char> bitmap((fileFields.size() + 7) / 8);
  // Every record holds at least its null bitmap, so the count is bounded by the bytes left; a
  // table without fields has nothing to tell its records apart, so it has none.
  if (fileFields.empty() && recordCount != 0) {
    in.Corrupt(std::to_string(recordCount) + " records without any field");
  }
  in.ExpectRoomFor(recordCount, bitmap.size());

  LoadedRecords loaded;
  loaded.records.reserve(std::min<std::uint32_t>(recordCount, 1u << 16));
  const unsigned spareBits = static_cast<unsigned>(bitmap.size() * 8 - fileFields.size());
  for (std::uint32_t r = 0; r < recordCount; ++r) {
    in.Read(bitmap.data(), bitmap.size());
    if (spareBits != 0 && (bitmap.back() >> (8 - spareBits)) != 0) {
      in.Corrupt("record " + std::to_string(r) + " has stray bits in its null bitmap");
    }
    auto record = NewRecord();
    for (std::size_t i = 0; i < fileFields.size(); ++i) {
      if (bitmap[i / 8] & (1u << (i % 8))) continue;
      const FileField& field = fileFields[i];
      Value value = ReadValue(in, field.def.type, r, field.def.name);
      if (!field.target) continue;
      try {
        record->values[*field.target] = ConvertForField(fields_[*field.target], std::move(value));
      } catch (const TableError& e) {
        refuse("record " + std::to_string(r) + ": " + e.what());
      }
    }
    loaded.records.push_back(std::move(record));
  }
  const std::uint32_t computed = in.Checksum();
  if (in.U32() != computed) in.Corrupt("checksum mismatch");
  if (wholeFile && !in.AtEnd()) in.Corrupt("unexpected data after the end of the table");
  if (check) {
    for (std::size_t r = 0; r < loaded.records.size(); ++r) {
      const std::string problem = check(r, loaded.records[r]->values);
      if (!problem.empty()) refuse("record " + std::to_string(r) + ": " + problem);
    }
  }

  // Auto-increment numbers. Replace keeps the file's numbers and never lets the counter fall
  // behind them; Append renumbers the newcomers from the table's counter, as the file's
  // numbers would collide with the ones already here.
  loaded.nextAutoInc = nextAutoInc_;
  if (autoIncField_) {
    const std::size_t id = *autoIncField_;
    std::int64_t& counter = loaded.nextAutoInc;
    if (mode == LoadMode::Replace) {
      if (autoIncSource && fileFields[*autoIncSource].def.type == FieldType::AutoInc) {
        counter = std::max(counter, fileNextAutoInc);
      }
      for (const auto& record : loaded.records) {
        if (const auto* number = std::get_if<std::int64_t>(&record->values[id])) {
          counter = std::max(counter, *number + 1);
        }
      }
    }
    for (const auto& record : loaded.records) {
      if (mode == LoadMode::Append || std::holds_alternative<std::monostate>(record->values[id])) {
        record->values[id] = counter++;
      }
    }
    if (counter > kAutoIncLimit + 1) refuse("the auto-increment field would run out of numbers");
  }
  Commit(std::move(loaded), mode);
}

void Table::Commit(LoadedRecords&& loaded, LoadMode mode) {
  // Everything that can fail happens on the side; the table changes only through swaps and
  // operations that cannot throw.
  const std::size_t count = loaded.records.size();
  std::uint64_t serial = nextSerial_;
  if (mode == LoadMode::Replace) {
    detail::RecordTree fresh;
    std::unordered_map<std::uint64_t, detail::RecordNode*> freshSerials;
    freshSerials.reserve(count);
    for (auto& record : loaded.records) {
      record->serial = serial++;
      const auto slot = freshSerials.emplace(record->serial, nullptr).first;
      slot->second = fresh.Insert(fresh.Size(), std::move(record));
    }
    records_.Swap(fresh);
    bySerial_.swap(freshSerials);
    First();
  } else {
    bySerial_.reserve(bySerial_.size() + count);
    std::vector<std::unordered_map<std::uint64_t, detail::RecordNode*>::iterator> slots;
    slots.reserve(count);
    try {
      for (auto& record : loaded.records) {
        record->serial = serial++;
        slots.push_back(bySerial_.emplace(record->serial, nullptr).first);
      }
    } catch (...) {
      for (const auto& slot : slots)
        bySerial_.erase(slot);
      throw;
    }
    for (std::size_t i = 0; i < count; ++i) {
      slots[i]->second = records_.Insert(records_.Size(), std::move(loaded.records[i]));
    }
    if (!current_) {
      First();
    } else if (count > 0) {
      eof_ = false;
    }
  }
  nextSerial_ = serial;
  nextAutoInc_ = loaded.nextAutoInc;
  Notify([&](TableObserver& o) { o.AfterReset(*this); });
}

}  // namespace lw::tables
