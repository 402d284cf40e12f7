#include "engine/credentials/AltCredentialRules.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/credentials/AltCredentials.h"

namespace lw::engine {
namespace {

class AltCredentialRulesTest : public ::testing::Test {
 protected:
  std::string Stored(std::size_t row, std::string_view field) {
    const std::size_t index = table_.FieldIndex(field);
    const auto* text = std::get_if<std::string>(&table_.ValueAt(row, index));
    return text ? *text : std::string();
  }

  tables::Table table_{AltCredentialFields()};
};

TEST_F(AltCredentialRulesTest, FindsTheFirstRowOfADomainIgnoringCase) {
  ASSERT_TRUE(AddAltCredential(table_, {"corp", "CORP\\admin", "first", ""}).message.empty());
  ASSERT_TRUE(AddAltCredential(table_, {"workgroup", "admin", "x", ""}).message.empty());
  // A second row of the same domain only a file edited by hand can hold.
  table_.Append();
  table_.FieldByName(kAltDomainField).SetAsString("Corp");
  table_.FieldByName(kAltUserNameField).SetAsString("second");
  table_.MoveTo(1);

  const auto found = FindAlternateCredential(table_, "Corp");
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->userName, "CORP\\admin");
  EXPECT_EQ(found->password, "first");
  EXPECT_EQ(table_.RecNo(), 1) << "the lookup must not move the current row";
  EXPECT_FALSE(FindAlternateCredential(table_, "CORP2").has_value());
  EXPECT_FALSE(FindAlternateCredential(table_, "").has_value());
}

TEST_F(AltCredentialRulesTest, AddStoresUpperCaseDomainAndEncodedPasswordAndRefusesDuplicates) {
  const std::string password57(57, 'p');
  const auto added = AddAltCredential(table_, {"corp", "admin", password57, "office"});
  EXPECT_TRUE(added.close);
  EXPECT_TRUE(added.message.empty());
  ASSERT_EQ(table_.RecordCount(), 1u);
  EXPECT_EQ(Stored(0, kAltDomainField), "CORP");
  EXPECT_EQ(Stored(0, kAltUserNameField), "admin");
  EXPECT_EQ(Stored(0, kAltPasswordField).size(), 76u);
  EXPECT_EQ(Stored(0, kAltDescriptionField), "office");

  const auto duplicate = AddAltCredential(table_, {"Corp", "other", "pw", ""});
  EXPECT_FALSE(duplicate.close);
  EXPECT_EQ(duplicate.message, "Domain/Workgroup already exist!");
  EXPECT_EQ(duplicate.focus, AltCredentialFocus::Domain);
  EXPECT_EQ(table_.RecordCount(), 1u);

  // 58 characters: a line break inside the field, and still the same password once decoded.
  ASSERT_TRUE(AddAltCredential(table_, {"home", "u", password57 + "p", ""}).close);
  EXPECT_EQ(Stored(1, kAltPasswordField).size(), 76u + 2 + 4);
  EXPECT_EQ(FindAlternateCredential(table_, "HOME")->password, password57 + "p");
}

TEST_F(AltCredentialRulesTest, RequiredFieldsAndPasswordLength) {
  using F = AltCredentialFocus;
  const std::string p111(111, 'x');
  struct Case {
    AltCredentialInput input;
    std::string_view message;
    F focus;
  } cases[] = {
      {{"", "u", "p", ""}, kAltFillRequiredMessage, F::Domain},
      {{"D", "", "p", ""}, kAltFillRequiredMessage, F::UserName},
      {{"", "", "p", ""}, kAltFillRequiredMessage, F::UserName},  // the last empty one
      {{"", "u", "", ""}, kAltFillRequiredMessage, F::Password},
      {{"", "", "", "only a comment"}, kAltFillRequiredMessage, F::Password},
      {{"D", "u", p111 + "x", ""}, kAltPasswordTooLongMessage, F::Password},
      {{"D", "u", p111, ""}, "", F::None},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.input.domain) + "/" + c.input.userName + "/" +
                 std::to_string(c.input.password.size()));
    EXPECT_EQ(AltCredentialOkEnabled(c.input),
              !c.input.domain.empty() && !c.input.userName.empty() && !c.input.password.empty());
    table_.EmptyTable();
    const auto outcome = AddAltCredential(table_, c.input);
    EXPECT_EQ(outcome.message, c.message);
    EXPECT_EQ(outcome.focus, c.focus);
    EXPECT_EQ(outcome.close, c.message.empty());
    EXPECT_EQ(table_.RecordCount(), c.message.empty() ? 1u : 0u);
  }
  EXPECT_EQ(FindAlternateCredential(table_, "d")->password, p111);
  EXPECT_EQ(kAltFillRequiredMessage, "Please fill required fields!");
}

TEST_F(AltCredentialRulesTest, EditKeepsTheDomainAndChecksTheFields) {
  ASSERT_TRUE(AddAltCredential(table_, {"corp", "admin", "old", "a"}).close);
  ASSERT_TRUE(AddAltCredential(table_, {"home", "root", "pw", "b"}).close);
  table_.First();
  const AltCredentialInput shown = ReadCurrentAltCredential(table_);
  EXPECT_EQ(shown.domain, "CORP");
  EXPECT_EQ(shown.password, "old");

  const auto empty = EditAltCredential(table_, {"CORP", "admin", "", "a"});
  EXPECT_EQ(empty.message, kAltFillRequiredMessage);
  EXPECT_EQ(empty.focus, AltCredentialFocus::Password);

  const auto edited = EditAltCredential(table_, {"OTHER", "CORP\\boss", "new", "c"});
  EXPECT_TRUE(edited.close);
  EXPECT_TRUE(edited.message.empty());
  EXPECT_EQ(Stored(0, kAltDomainField), "CORP");
  EXPECT_EQ(Stored(0, kAltUserNameField), "CORP\\boss");
  EXPECT_EQ(Stored(0, kAltDescriptionField), "c");
  EXPECT_EQ(FindAlternateCredential(table_, "corp")->password, "new");
  EXPECT_FALSE(FindAlternateCredential(table_, "OTHER").has_value());
  EXPECT_EQ(Stored(1, kAltUserNameField), "root");
}

TEST_F(AltCredentialRulesTest, DeleteAndClearAllDisableTheCommands) {
  EXPECT_FALSE(AltCredentialCommandsEnabled(table_));
  const auto noRow = EditAltCredential(table_, {"CORP", "u", "p", ""});
  EXPECT_TRUE(noRow.close);
  EXPECT_EQ(noRow.message, "Failed save alt-credential data");
  DeleteAltCredential(table_);  // nothing to delete: ignored

  ASSERT_TRUE(AddAltCredential(table_, {"corp", "admin", "pw", ""}).close);
  EXPECT_TRUE(AltCredentialCommandsEnabled(table_));
  DeleteAltCredential(table_);
  EXPECT_FALSE(AltCredentialCommandsEnabled(table_));

  ASSERT_TRUE(AddAltCredential(table_, {"a", "u", "p", ""}).close);
  ASSERT_TRUE(AddAltCredential(table_, {"b", "u", "p", ""}).close);
  ClearAltCredentials(table_);
  EXPECT_FALSE(AltCredentialCommandsEnabled(table_));
  EXPECT_EQ(kAltConfirmDeleteMessage, "Do you want to delete selected item?\r");
  EXPECT_EQ(kAltConfirmClearAllMessage, "Do you want to clear all items?\r");
}

}  // namespace
}  // namespace lw::engine
