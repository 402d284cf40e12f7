#include "engine/credentials/AltCredentialsFile.h"

#include <cstdint>
#include <optional>
#include <system_error>

#include "engine/credentials/AltCredentials.h"
#include "engine/credentials/Base64.h"
#include "tables/FieldValue.h"

namespace lw::engine {
namespace {

std::string CodeText(platform::WinError code) {
  // ERROR_INVALID_DATA is what the secret store answers for a secret it cannot open.
  const std::string text =
      code == 13 ? std::string("The data is invalid.") : platform::WindowsErrorText(code);
  return "error " + std::to_string(code) + ": " + text;
}

/// Wipes a buffer that held a password before it is freed.
template <typename Bytes>
void Wipe(Bytes& bytes) {
  volatile auto* data = bytes.data();
  for (std::size_t i = 0; i < bytes.size(); ++i)
    data[i] = 0;
}

/// The row's stored password (Base64) from the file's text; nothing when it cannot be unsealed.
std::optional<std::string> Unseal(platform::Platform& p, std::string_view stored,
                                  platform::WinError* code, std::string* problem) {
  *code = platform::kErrorSuccess;
  std::optional<std::string> blob = DecodeBase64(stored.substr(kSealedPasswordPrefix.size()));
  if (!blob) {
    *code = 13;  // ERROR_INVALID_DATA, as the store answers for a damaged secret
    return std::nullopt;
  }
  if (!p.secrets) {
    *code = platform::kErrorNotSupported;
    return std::nullopt;
  }
  std::vector<std::uint8_t> plain;
  *code = p.secrets->Unprotect(std::vector<std::uint8_t>(blob->begin(), blob->end()), &plain);
  if (*code != platform::kErrorSuccess) {
    *problem = p.secrets->Problem();
    return std::nullopt;
  }
  std::string text(plain.begin(), plain.end());
  Wipe(plain);
  return text;
}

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
      if (field != storedPassword || !text || !text->starts_with(kSealedPasswordPrefix)) {
        if (field == storedPassword && text && !text->empty()) result.plainPasswordsFound = true;
        if (const auto target = tbAltCredentials.FindField(stored.FieldDefs()[field].name))
          tbAltCredentials.FieldAt(*target).SetValue(value);
        continue;
      }
      platform::WinError code = platform::kErrorSuccess;
      std::string problem;
      std::optional<std::string> unsealed = Unseal(p, *text, &code, &problem);
      if (!unsealed) {
        const auto* domain = std::get_if<std::string>(&stored.ValueAt(row, storedDomain));
        result.warnings.push_back("The password of Domain/Workgroup \"" +
                                  (domain ? *domain : std::string()) + "\" cannot be unsealed (" +
                                  CodeText(code) + (problem.empty() ? "" : ": " + problem) +
                                  "); it was left empty.");
        continue;
      }
      tbAltCredentials.FieldByName(kAltPasswordField).SetAsString(*unsealed);
      Wipe(*unsealed);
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
          if (!p.secrets) {
            error = "cannot save " + file.string() +
                    ": this system offers no secret store to seal the passwords with";
            return false;
          }
          std::vector<std::uint8_t> box;
          std::vector<std::uint8_t> plain(value.begin(), value.end());
          const platform::WinError code = p.secrets->Protect(plain, &box);
          Wipe(plain);
          Wipe(value);
          if (code != platform::kErrorSuccess) {
            error = "cannot save " + file.string() + ": the passwords cannot be sealed (" +
                    CodeText(code) + ")";
            return false;
          }
          value =
              std::string(kSealedPasswordPrefix) +
              EncodeBase64(std::string_view(reinterpret_cast<const char*>(box.data()), box.size()));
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
