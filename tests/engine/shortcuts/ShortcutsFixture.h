#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "definitions/DefinitionFields.h"
#include "engine/shortcuts/ShortcutAction.h"
#include "platform/lab/Lab.h"
#include "platform/shelllink/FileShellLink.h"
#include "tables/Table.h"
#include "tests/adminlib/LabPlatformFixture.h"
#include "tests/platform/shelllink/LinkFileReading.h"

namespace lw::engine::test {

inline constexpr const char* kDesktop = R"(\\XP01\C$\Documents and Settings\All Users\Desktop)";
inline constexpr const char* kPrograms =
    R"(\\XP01\C$\Documents and Settings\All Users\Start Menu\Programs)";

/// The fixture lab from ADMINPC, with the shell link writer of systems without Windows.
class ShortcutsFixture : public adminlib::test::LabPlatformFixture {
 protected:
  void SetUp() override {
    LabPlatformFixture::SetUp();
    platform_.shellLink = std::make_shared<platform::shelllink::FileShellLink>(platform_.files);
  }

  /// The host file behind a path of XP01's C$ share below the common desktop, as created.
  std::filesystem::path OnDesktop(const std::string& relative) const {
    return lab_->folder() / "XP01" / "C" / "Documents and Settings" / "All Users" / "Desktop" /
           relative;
  }
  std::filesystem::path OnAdminPc(const std::string& relative) const {
    return lab_->folder() / "ADMINPC" / "C" / relative;
  }

  /// Every link written must read back as a valid Shell Link file.
  static platform::shelllink::test::LnkInfo ExpectValidLink(const std::filesystem::path& file) {
    EXPECT_TRUE(std::filesystem::is_regular_file(file)) << file;
    auto info = platform::shelllink::test::RunLnkInfo(file);
    EXPECT_EQ(info.exitCode, 0) << file << "\n" << info.output;
    return info;
  }
};

/// A definition table of `kind` holding one record, current, with the given field values.
inline std::unique_ptr<tables::Table> DefinitionTable(
    definitions::DefinitionKind kind,
    const std::vector<std::pair<std::string_view, std::string>>& values) {
  auto table = std::make_unique<tables::Table>(definitions::DefinitionFieldDefs(kind));
  table->Append();
  for (const auto& [field, value] : values)
    table->FieldByName(field).SetAsString(value);
  return table;
}

/// The reports of one step, in order, one line each ("row|...", "pane|...", "live|...",
/// "failed|...").
class RecordingReports : public ActionReports {
 public:
  void AddStatusRow(std::string_view machine, std::string_view status,
                    std::string_view description) override {
    lines.push_back("row|" + Join({machine, status, description}));
  }
  void ShowStatusPane(std::string_view text) override {
    lines.push_back("pane|" + std::string(text));
  }
  void AddLiveResult(std::string_view domain, std::string_view machine, int mark,
                     std::string_view text) override {
    lines.push_back("live|" + Join({domain, machine, std::to_string(mark), text}));
  }
  void AddFailedComputer(std::string_view provider, std::string_view domain,
                         std::string_view machine, std::string_view failReason,
                         std::string_view action) override {
    lines.push_back("failed|" + Join({provider, domain, machine, failReason, action}));
  }

  std::vector<std::string> lines;

 private:
  static std::string Join(std::initializer_list<std::string_view> items) {
    std::string text;
    bool first = true;
    for (std::string_view item : items) {
      if (!first) text += '|';
      text += item;
      first = false;
    }
    return text;
  }
};

}  // namespace lw::engine::test
