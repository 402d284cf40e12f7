#include "engine/credentials/DefaultCredential.h"

#include <system_error>
#include <vector>

#include "engine/credentials/SealedText.h"
#include "tables/FieldValue.h"
#include "tables/Table.h"

namespace lw::engine {
namespace {

constexpr std::string_view kDomainField = "Domain";
constexpr std::string_view kUserNameField = "UserName";
constexpr std::string_view kPasswordField = "Password";
constexpr std::string_view kLogonField = "Logon";

std::vector<tables::FieldDef> Fields() {
  using tables::FieldType;
  return {{std::string(kDomainField), FieldType::String, 150},
          {std::string(kUserNameField), FieldType::String, 150},
          {std::string(kPasswordField), FieldType::Memo, 0},
          {std::string(kLogonField), FieldType::String, 40}};
}

std::filesystem::path FileIn(const std::filesystem::path& programFolder) {
  return programFolder / kDefaultCredentialFileName;
}

}  // namespace

std::string_view LogonMethodWord(LogonMethod method) {
  switch (method) {
    case LogonMethod::Kerberos:
      return "kerberos";
    case LogonMethod::KerberosThenPassword:
      return "kerberos+password";
    case LogonMethod::Password:
      break;
  }
  return "password";
}

std::optional<LogonMethod> ParseLogonMethod(std::string_view word) {
  for (LogonMethod method :
       {LogonMethod::Password, LogonMethod::Kerberos, LogonMethod::KerberosThenPassword}) {
    if (tables::EqualsIgnoringCase(word, LogonMethodWord(method))) return method;
  }
  return std::nullopt;
}

std::string DefaultCredentialProblem(const DefaultCredential& credential) {
  if (credential.method == LogonMethod::Kerberos) return {};
  if (credential.userName.empty()) return "the default logon needs a user name";
  if (credential.password.empty()) return "the default logon needs a password";
  return {};
}

DefaultCredentialLoad LoadDefaultCredential(platform::Platform& p,
                                            const std::filesystem::path& programFolder) {
  DefaultCredentialLoad result;
  const std::filesystem::path file = FileIn(programFolder);
  std::error_code existsError;
  if (!std::filesystem::exists(file, existsError)) return result;
  try {
    tables::Table table(Fields());
    table.LoadFromFile(file, tables::LoadMode::Replace);
    if (table.RecordCount() != 1) {
      result.warning = file.string() + " holds no default logon";
      return result;
    }
    DefaultCredential credential;
    credential.domain = table.TextAt(0, kDomainField);
    credential.userName = table.TextAt(0, kUserNameField);
    const std::optional<LogonMethod> method = ParseLogonMethod(table.TextAt(0, kLogonField));
    if (!method) {
      result.warning = file.string() + ": unknown logon method";
      return result;
    }
    credential.method = *method;
    std::string stored = table.TextAt(0, kPasswordField);
    if (!stored.empty()) {
      SealResult unsealed = UnsealText(p, stored);
      WipeSecret(stored);
      if (!unsealed.text) {
        result.warning = "the password of the default logon in " + file.string() +
                         " cannot be unsealed (" + unsealed.Reason() + ")";
        return result;
      }
      credential.password = std::move(*unsealed.text);
    }
    result.credential = std::move(credential);
  } catch (const std::exception& error) {
    const std::string what = error.what();
    result.warning = what.starts_with(file.string()) ? what : file.string() + ": " + what;
  }
  return result;
}

bool SaveDefaultCredential(platform::Platform& p, const DefaultCredential& credential,
                           const std::filesystem::path& programFolder, std::string& error) {
  error.clear();
  const std::filesystem::path file = FileIn(programFolder);
  tables::Table table(Fields());
  table.Append();
  table.FieldByName(kDomainField).SetAsString(credential.domain);
  table.FieldByName(kUserNameField).SetAsString(credential.userName);
  table.FieldByName(kLogonField).SetAsString(std::string(LogonMethodWord(credential.method)));
  if (!credential.password.empty()) {
    SealResult box = SealText(p, credential.password);
    if (!box.text) {
      error = "cannot save " + file.string() +
              (box.code == platform::kErrorNotSupported
                   ? ": this system offers no secret store to seal the password with"
                   : ": the password cannot be sealed (" + box.Reason() + ")");
      return false;
    }
    table.FieldByName(kPasswordField).SetAsString(*box.text);
  }
  try {
    std::error_code created;
    std::filesystem::create_directories(programFolder, created);
    table.SaveToFile(file);
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  return true;
}

bool RemoveDefaultCredential(const std::filesystem::path& programFolder, std::string& error) {
  const std::filesystem::path file = FileIn(programFolder);
  std::error_code removeError;
  if (std::filesystem::remove(file, removeError)) return true;
  error = removeError ? file.string() + " cannot be deleted: " + removeError.message()
                      : "no default logon in " + file.string();
  return false;
}

}  // namespace lw::engine
