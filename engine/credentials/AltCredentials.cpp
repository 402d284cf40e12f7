#include "engine/credentials/AltCredentials.h"

#include "engine/credentials/Base64.h"
#include "tables/FieldValue.h"

namespace lw::engine {

std::vector<tables::FieldDef> AltCredentialFields() {
  using tables::FieldType;
  return {
      {std::string(kAltDomainField), FieldType::String, 150},
      {std::string(kAltUserNameField), FieldType::String, 150},
      {std::string(kAltPasswordField), FieldType::String, kAltPasswordFieldSize},
      {std::string(kAltDescriptionField), FieldType::String, 255},
  };
}

std::optional<AltCredential> FindAlternateCredential(tables::Table& tbAltCredentials,
                                                     std::string_view domain) {
  auto guard = tbAltCredentials.Guard();
  const std::size_t domainField = tbAltCredentials.FieldIndex(kAltDomainField);
  const std::size_t userField = tbAltCredentials.FieldIndex(kAltUserNameField);
  const std::size_t passwordField = tbAltCredentials.FieldIndex(kAltPasswordField);
  const auto& defs = tbAltCredentials.FieldDefs();
  for (std::size_t row = 0; row < tbAltCredentials.RecordCount(); ++row) {
    const std::string rowDomain =
        tables::ValueAsString(defs[domainField], tbAltCredentials.ValueAt(row, domainField));
    if (!tables::EqualsIgnoringCase(rowDomain, domain)) continue;
    return AltCredential{
        tables::ValueAsString(defs[userField], tbAltCredentials.ValueAt(row, userField)),
        DecodeAltPassword(tables::ValueAsString(defs[passwordField],
                                                tbAltCredentials.ValueAt(row, passwordField)))};
  }
  return std::nullopt;
}

std::string EncodeAltPassword(std::string_view password) {
  return EncodeBase64(password);
}

std::string DecodeAltPassword(std::string_view stored) {
  return DecodeBase64(stored).value_or(std::string());
}

}  // namespace lw::engine
