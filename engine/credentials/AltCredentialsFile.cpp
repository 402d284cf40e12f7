#include "engine/credentials/AltCredentialsFile.h"

#include <cstdint>
#include <optional>
#include <system_error>

#include "engine/credentials/AltCredentials.h"
#include "engine/credentials/SealedText.h"
#include "tables/FieldValue.h"

namespace lw::engine {
namespace {

void CopyRows(platform::Platform& p, const std::filesystem::path& file,
              tables::Table& tbAltCredentials, AltCredentialsLoadResult& result) {
  tables::Table stored(AltCredentialsFileFields());
  stored.LoadFromFile(file, tables::LoadMode::Replace);

  const std::size_t storedPassword = stored.FieldIndex(kAltPasswordField);
  const std::size_t storedDomain = stored.FieldIndex(kAltDomainField);
  auto guard = tbAltCredentials.Guard();
  tables::ControlsDisabled quiet(tbAltCredentials);  // one notification for the whole load
  for (std::size_t row = 0; row < stored.RecordCount(); ++row) {
    tbAltCredentials.Append();
    for (std::size_t field = 0; field < stored.FieldCount(); ++field) {
      const tables::Value& value = stored.ValueAt(row, field);
      const auto* text = std::get_if<std::string>(&value);
      if (field != storedPassword || !text || !IsSealed(*text)) {
        if (field == storedPassword && text && !text->empty()) result.plainPasswordsFound = true;
        if (const auto target = tbAltCredentials.FindField(stored.FieldDefs()[field].name))
          tbAltCredentials.FieldAt(*target).SetValue(value);
        continue;
      }
      SealResult unsealed = UnsealText(p, *text);
      if (!unsealed.text) {
        const auto* domain = std::get_if<std::string>(&stored.ValueAt(row, storedDomain));
        result.warnings.push_back("The password of Domain/Workgroup \"" +
                                  (domain ? *domain : std::string()) + "\" cannot be unsealed (" +
                                  unsealed.Reason() + "); it was left empty.");
        continue;
      }
      tbAltCredentials.FieldByName(kAltPasswordField).SetAsString(*unsealed.text);
      WipeSecret(*unsealed.text);
    }
  }
  if (!tbAltCredentials.IsEmpty()) tbAltCredentials.First();
}

}  // namespace

std::vector<tables::FieldDef> AltCredentialsFileFields() {
  std::vector<tables::FieldDef> fields = AltCredentialFields();
  for (auto& field : fields) {
    if (tables::EqualsIgnoringCase(field.name, kAltPasswordField)) {
      field.type = tables::FieldType::Memo;
      field.size = 0;
    }
  }
  return fields;
}

AltCredentialsLoadResult LoadAltCredentials(platform::Platform& p, tables::Table& tbAltCredentials,
                                            const std::filesystem::path& programFolder) {
  AltCredentialsLoadResult result;
  {
    auto guard = tbAltCredentials.Guard();
    tbAltCredentials.EmptyTable();
  }
  const std::filesystem::path file = programFolder / kAltCredentialsFileName;
  std::error_code existsError;
  if (!std::filesystem::exists(file, existsError)) return result;

  // Whatever goes wrong with the file (damage, no memory for what it claims to hold), the run
  // goes on without alternate credentials.
  try {
    CopyRows(p, file, tbAltCredentials, result);
  } catch (const std::exception& e) {
    {
      auto guard = tbAltCredentials.Guard();
      tbAltCredentials.EmptyTable();
    }
    const std::string what = e.what();
    result.warnings.push_back(
        what.starts_with(file.string()) ? what : file.string() + " cannot be read: " + what);
    result.plainPasswordsFound = false;
  }
  return result;
}

bool SaveAltCredentials(platform::Platform& p, tables::Table& tbAltCredentials,
                        const std::filesystem::path& programFolder, std::string& error) {
  error.clear();
  const std::filesystem::path file = programFolder / kAltCredentialsFileName;
  tables::Table sealed(AltCredentialsFileFields());
  {
    auto guard = tbAltCredentials.Guard();
    const auto& defs = tbAltCredentials.FieldDefs();
    for (std::size_t row = 0; row < tbAltCredentials.RecordCount(); ++row) {
      sealed.Append();
      for (std::size_t field = 0; field < defs.size(); ++field) {
        const auto target = sealed.FindField(defs[field].name);
        const tables::Value& stored = tbAltCredentials.ValueAt(row, field);
        if (!target || std::holds_alternative<std::monostate>(stored)) continue;
        std::string value = tables::ValueAsString(defs[field], stored);
        if (tables::EqualsIgnoringCase(defs[field].name, kAltPasswordField) && !value.empty()) {
          SealResult box = SealText(p, value);
          WipeSecret(value);
          if (!box.text) {
            error = "cannot save " + file.string() +
                    (box.code == platform::kErrorNotSupported
                         ? ": this system offers no secret store to seal the passwords with"
                         : ": the passwords cannot be sealed (" + box.Reason() + ")");
            return false;
          }
          value = std::move(*box.text);
        }
        sealed.FieldAt(*target).SetAsString(value);
      }
    }
  }
  try {
    sealed.SaveToFile(file);
  } catch (const tables::TableStreamError& e) {
    error = e.what();
    return false;
  }
  return true;
}

}  // namespace lw::engine
