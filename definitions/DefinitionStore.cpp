#include "definitions/DefinitionStore.h"

#include <cerrno>
#include <exception>
#include <fstream>
#include <system_error>
#include <utility>

#include "definitions/CsvTable.h"
#include "platform/api/LocalFile.h"
#include "platform/regfile/TextCodec.h"
#include "tables/AtomicFile.h"
#include "tables/FieldValue.h"

namespace lw::definitions {
namespace {

namespace codec = platform::regfile::codec;

std::size_t IndexOf(DefinitionKind kind) {
  return static_cast<std::size_t>(kind);
}

std::string_view FileName(DefinitionKind kind) {
  switch (kind) {
    case DefinitionKind::Normal:
      return "ShortCut_Normal.dat";
    case DefinitionKind::FileCopy:
      return "ShortCut_FileCopy.dat";
    case DefinitionKind::DirectoryCopy:
      return "ShortCut_DirectoryCopy.dat";
  }
  return {};
}

// Far beyond what the definitions of any network fill; a larger file is refused unread.
constexpr std::size_t kMaxDefinitionFileBytes = 64 * platform::kMiB;

StoreResult Failure(std::filesystem::path file, std::string error) {
  return StoreResult{false, std::move(file), std::move(error)};
}

// The files are single-byte text in the Windows ANSI code page of Western systems.
std::string ReadAnsiFile(const std::filesystem::path& file) {
  std::string bytes;
  const platform::LocalReadStatus read =
      platform::ReadLocalFile(file, kMaxDefinitionFileBytes, &bytes);
  if (read != platform::LocalReadStatus::Ok)
    throw std::runtime_error(file.string() + " " +
                             platform::LocalReadProblem(read, kMaxDefinitionFileBytes));
  return codec::Cp1252ToUtf8(bytes);
}

}  // namespace

std::string StoredDefinitionText(std::string_view text, std::size_t size) {
  return codec::Cp1252ToUtf8(codec::Utf8ToCp1252(tables::CutToCharacters(text, size)));
}

std::filesystem::path DefinitionFolder(const std::filesystem::path& programFolder) {
  return programFolder / "Database";
}

std::filesystem::path DefinitionFile(const std::filesystem::path& programFolder,
                                     DefinitionKind kind) {
  return DefinitionFolder(programFolder) / FileName(kind);
}

DefinitionStore::DefinitionStore(std::filesystem::path programFolder)
    : programFolder_(std::move(programFolder)) {
  for (const DefinitionKind kind : kDefinitionKinds) {
    for (const auto& def : DefinitionFieldDefs(kind))
      TableOf(kind).AddField(def);
  }
}

tables::Table& DefinitionStore::TableOf(DefinitionKind kind) {
  return tables_.at(IndexOf(kind));
}

const tables::Table& DefinitionStore::TableOf(DefinitionKind kind) const {
  return tables_.at(IndexOf(kind));
}

namespace {

// The "Database" folder, created when missing.
StoreResult MakeDefinitionFolder(const std::filesystem::path& programFolder) {
  const auto folder = DefinitionFolder(programFolder);
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return Failure(folder, "cannot create " + folder.string() + ": " + error.message());
  return {};
}

}  // namespace

StoreResult DefinitionStore::LoadShortcutDefinitions(bool readFiles) {
  if (readFiles) {
    unreadFrom_ = 0;
    lastFailure_ = MakeDefinitionFolder(programFolder_);
    if (!lastFailure_.ok) return lastFailure_;
    for (const DefinitionKind kind : kDefinitionKinds) {
      const auto file = DefinitionFile(programFolder_, kind);
      try {
        // Read strictly: a file that only reads as nameless rows is refused, so no save
        // replaces what it really holds.
        LoadCsvTable(TableOf(kind), ReadAnsiFile(file), kShortCutName);
      } catch (const std::exception& e) {
        lastFailure_ = Failure(file, e.what());
        return lastFailure_;
      }
      ++unreadFrom_;
    }
  }

  // Refilling the lists also leaves every table on its first record.
  for (const DefinitionKind kind : kDefinitionKinds) {
    tables::Table& table = TableOf(kind);
    const std::size_t nameField = table.FieldIndex(kShortCutName);
    std::vector<std::string> names;
    names.reserve(table.RecordCount());
    for (std::size_t row = 0; row < table.RecordCount(); ++row) {
      names.push_back(
          tables::ValueAsString(table.FieldDefs()[nameField], table.ValueAt(row, nameField)));
    }
    if (refill_) refill_(kind, names);
    table.First();
  }
  return {};
}

StoreResult DefinitionStore::SaveShortcutDefinitions() const {
  if (StoreResult made = MakeDefinitionFolder(programFolder_); !made.ok) return made;
  for (const DefinitionKind kind : kDefinitionKinds) {
    const auto file = DefinitionFile(programFolder_, kind);
    try {
      tables::ReplaceFileAtomically(file, codec::Utf8ToCp1252(FormatCsvTable(TableOf(kind))));
    } catch (const std::exception& e) {
      return Failure(file, e.what());
    }
  }
  return {};
}

std::string DefinitionStore::UnsafeSaveReason() const {
  for (std::size_t index = unreadFrom_; index < kDefinitionKinds.size(); ++index) {
    const auto file = DefinitionFile(programFolder_, kDefinitionKinds[index]);
    std::error_code error;
    if (!std::filesystem::exists(file, error)) continue;
    const std::string replaced = "; saving would replace the definitions it holds.";
    if (file == lastFailure_.file)
      return file.string() + " could not be read (" + lastFailure_.error + ")" + replaced +
             " Repair or remove the file first.";
    const std::string cause = lastFailure_.file.empty()
                                  ? lastFailure_.error
                                  : lastFailure_.file.string() + ": " + lastFailure_.error;
    return file.string() + " was not read (" + cause + ")" + replaced +
           " Restore the missing file first.";
  }
  return {};
}

bool DefinitionStore::HasDefinitionNamed(DefinitionKind kind, std::string_view name) const {
  const tables::Table& table = TableOf(kind);
  const std::size_t nameField = table.FieldIndex(kShortCutName);
  for (std::size_t row = 0; row < table.RecordCount(); ++row) {
    const auto* text = std::get_if<std::string>(&table.ValueAt(row, nameField));
    if (text && *text == name) return true;
  }
  return false;
}

}  // namespace lw::definitions
