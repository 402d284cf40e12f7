#include "engine/credentials/AltCredentialRules.h"

#include <optional>

#include "engine/credentials/AltCredentials.h"
#include "tables/FieldValue.h"

namespace lw::engine {
namespace {

AltCredentialOutcome StayOpen(std::string_view message, AltCredentialFocus focus) {
  return AltCredentialOutcome{false, std::string(message), focus};
}

/// The checks both modes share, on the domain the row will have.
std::optional<AltCredentialOutcome> CheckInput(std::string_view domain,
                                               const AltCredentialInput& input) {
  AltCredentialFocus lastEmpty = AltCredentialFocus::None;
  if (domain.empty()) lastEmpty = AltCredentialFocus::Domain;
  if (input.userName.empty()) lastEmpty = AltCredentialFocus::UserName;
  if (input.password.empty()) lastEmpty = AltCredentialFocus::Password;
  if (lastEmpty != AltCredentialFocus::None) return StayOpen(kAltFillRequiredMessage, lastEmpty);
  // A longer password would be cut inside its Base64 form and could never be given back.
  if (input.password.size() > kMaxAltCredentialPasswordLength) {
    return StayOpen(kAltPasswordTooLongMessage, AltCredentialFocus::Password);
  }
  return std::nullopt;
}

void WriteCurrentRow(tables::Table& table, std::string_view domain,
                     const AltCredentialInput& input) {
  table.FieldByName(kAltDomainField).SetAsString(domain);
  table.FieldByName(kAltUserNameField).SetAsString(input.userName);
  table.FieldByName(kAltPasswordField).SetAsString(EncodeAltPassword(input.password));
  table.FieldByName(kAltDescriptionField).SetAsString(input.description);
}

}  // namespace

std::string UpperCaseDomain(std::string_view typed) {
  std::string upper(typed);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

bool AltCredentialOkEnabled(const AltCredentialInput& input) {
  return !input.domain.empty() && !input.userName.empty() && !input.password.empty();
}

bool AltCredentialCommandsEnabled(tables::Table& tbAltCredentials) {
  auto guard = tbAltCredentials.Guard();
  return !tbAltCredentials.IsEmpty();
}

AltCredentialInput ReadCurrentAltCredential(tables::Table& tbAltCredentials) {
  auto guard = tbAltCredentials.Guard();
  if (tbAltCredentials.IsEmpty()) return {};
  return AltCredentialInput{
      tbAltCredentials.FieldByName(kAltDomainField).AsString(),
      tbAltCredentials.FieldByName(kAltUserNameField).AsString(),
      DecodeAltPassword(tbAltCredentials.FieldByName(kAltPasswordField).AsString()),
      tbAltCredentials.FieldByName(kAltDescriptionField).AsString()};
}

AltCredentialOutcome AddAltCredential(tables::Table& tbAltCredentials,
                                      const AltCredentialInput& input) {
  const std::string domain = UpperCaseDomain(input.domain);
  if (auto refused = CheckInput(domain, input)) return *refused;
  auto guard = tbAltCredentials.Guard();
  try {
    // Ignoring case also catches a lower-case domain in a file edited by hand, so the lookup,
    // which ignores case, can never meet two rows of one domain.
    const std::size_t domainField = tbAltCredentials.FieldIndex(kAltDomainField);
    const auto& def = tbAltCredentials.FieldDefs()[domainField];
    for (std::size_t row = 0; row < tbAltCredentials.RecordCount(); ++row) {
      if (tables::EqualsIgnoringCase(
              tables::ValueAsString(def, tbAltCredentials.ValueAt(row, domainField)), domain)) {
        return StayOpen(kAltDomainExistsMessage, AltCredentialFocus::Domain);
      }
    }
    tbAltCredentials.Append();
    WriteCurrentRow(tbAltCredentials, domain, input);
  } catch (const tables::TableError&) {
    return AltCredentialOutcome{true, std::string(kAltWriteFailedMessage),
                                AltCredentialFocus::None};
  }
  return AltCredentialOutcome{true, {}, AltCredentialFocus::None};
}

AltCredentialOutcome EditAltCredential(tables::Table& tbAltCredentials,
                                       const AltCredentialInput& input) {
  auto guard = tbAltCredentials.Guard();
  try {
    const std::string domain = tbAltCredentials.FieldByName(kAltDomainField).AsString();
    if (auto refused = CheckInput(domain, input)) return *refused;
    WriteCurrentRow(tbAltCredentials, domain, input);
  } catch (const tables::TableError&) {
    return AltCredentialOutcome{true, std::string(kAltWriteFailedMessage),
                                AltCredentialFocus::None};
  }
  return AltCredentialOutcome{true, {}, AltCredentialFocus::None};
}

void DeleteAltCredential(tables::Table& tbAltCredentials) {
  auto guard = tbAltCredentials.Guard();
  try {
    tbAltCredentials.Delete();
  } catch (const tables::TableError&) {
    // Nothing to delete: the dialog goes on.
  }
}

void ClearAltCredentials(tables::Table& tbAltCredentials) {
  auto guard = tbAltCredentials.Guard();
  tbAltCredentials.EmptyTable();
}

}  // namespace lw::engine
