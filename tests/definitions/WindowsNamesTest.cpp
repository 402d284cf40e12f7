#include "definitions/WindowsNames.h"

#include <gtest/gtest.h>

#include <string>

#include "definitions/DefinitionEditing.h"
#include "definitions/DefinitionStore.h"

namespace lw::definitions {
namespace {

struct NameCase {
  std::string name;
  const char* why;  // a part of the reason; null when the name is accepted
};

TEST(WindowsNames, LinkNamesWindowsCannotHoldAreRefusedWithTheReason) {
  const NameCase cases[] = {
      {"Notepad", nullptr},
      {"Notepad.lnk", nullptr},
      {"My.Tool", nullptr},
      {"Tools\\Notepad", nullptr},  // a subfolder of the location
      {"CONSOLE", nullptr},
      {"COM10", nullptr},
      {"LPT0", nullptr},
      {"Note<pad", "holds \"<\""},
      {"Note>pad", "holds \">\""},
      {"a:b", "holds \":\""},
      {"say \"hi\"", "holds \"\"\""},
      {"a/b", "holds \"/\""},
      {"a|b", "holds \"|\""},
      {"why?", "holds \"?\""},
      {"all*", "holds \"*\""},
      {std::string("tab\there"), "the control character 9"},
      {"CON", "device name"},
      {"prn", "device name"},
      {"Aux.lnk", "device name"},
      {"NUL ", "device name"},
      {"COM1", "device name"},
      {"lpt9.txt", "device name"},
      {"Tools\\CON", "device name"},
      {"Notepad.", "ends in a dot"},
      {"Notepad ", "ends in a space"},
      {"Tools.\\Notepad", "ends in a dot"},
      {"\\Notepad", "empty folder or file name"},
      {"Tools\\\\Notepad", "empty folder or file name"},
      {"Tools\\", "empty folder or file name"},
  };
  for (const NameCase& c : cases) {
    const std::string problem = LinkNameProblem(c.name);
    if (!c.why) {
      EXPECT_EQ(problem, "") << c.name;
    } else {
      EXPECT_NE(problem.find(c.why), std::string::npos) << c.name << ": " << problem;
    }
  }
}

TEST(WindowsNames, TargetsMustBeAPathFormWindowsAccepts) {
  const NameCase cases[] = {
      {"C:\\Windows\\notepad.exe", nullptr},
      {"c:/Windows/notepad.exe", nullptr},
      {"\\\\server\\share\\tool.exe", nullptr},
      {"%windir%\\notepad.exe", nullptr},
      {"notepad.exe", nullptr},
      {"Program Files\\Contoso\\ledger.exe", nullptr},
      {"C:notepad.exe", "a colon belongs only after the drive letter"},
      {"C:", "a colon belongs only after the drive letter"},
      {"1:\\x.exe", "a colon belongs only after the drive letter"},
      {"C:\\a:b.exe", "a colon belongs only after the drive letter"},
      {"http://example/x", "a colon belongs only after the drive letter"},
      {"C:\\what?.exe", "holds \"?\""},
      {"C:\\a*.exe", "holds \"*\""},
      {"C:\\a|b.exe", "holds \"|\""},
      {"\"C:\\quoted.exe\"", "holds \"\"\""},
      {"C:\\<x>.exe", "holds \"<\""},
      {std::string("C:\\a\nb.exe"), "the control character 10"},
  };
  for (const NameCase& c : cases) {
    const std::string problem = TargetPathProblem(c.name);
    if (!c.why) {
      EXPECT_EQ(problem, "") << c.name;
    } else {
      EXPECT_NE(problem.find(c.why), std::string::npos) << c.name << ": " << problem;
    }
  }
}

TEST(WindowsNames, TheEditorsCheckNamesTheFieldAndStoresNothing) {
  DefinitionStore store("");
  tables::Table& normal = store.TableOf(DefinitionKind::Normal);
  const FolderExists any = [](std::string_view) { return true; };
  DefinitionValues values = DemoDefinitionValues();
  values[std::string(kLinkName)] = "CON";
  std::string refused =
      CheckDefinitionValues(normal, DefinitionKind::Normal, EditorMode::Add, values, any);
  EXPECT_EQ(refused.rfind("LinkName: \"CON\" is a device name", 0), 0u) << refused;
  values[std::string(kLinkName)] = "Notepad";
  values[std::string(kTargetFileName)] = "C:notepad.exe";
  refused = CheckDefinitionValues(normal, DefinitionKind::Normal, EditorMode::Add, values, any);
  EXPECT_EQ(refused.rfind("TargetFileName: \"C:notepad.exe\" is no path", 0), 0u) << refused;
  values[std::string(kTargetFileName)] = "%windir%\\notepad.exe";
  EXPECT_EQ(CheckDefinitionValues(normal, DefinitionKind::Normal, EditorMode::Add, values, any),
            "");
  EXPECT_TRUE(normal.IsEmpty());
}

}  // namespace
}  // namespace lw::definitions
