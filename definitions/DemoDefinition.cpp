#include "definitions/DemoDefinition.h"

#include "definitions/DefinitionFields.h"

namespace lw::definitions {

const std::array<std::pair<std::string_view, std::string_view>, 8> kDemoNormalDefinition = {{
    {kShortCutName, "Notepad Link"},
    {kTargetFileName, R"(%windir%\notepad.exe)"},
    {kLinkName, "Notepad"},
    {kShellSpecialFolder, "rsfDeskTop"},
    {kWorkingDir, "%windir%"},
    {kDescription, "Notepad Link Demo"},
    {kShowCmd, "Normal"},
    {kIconIndex, "0"},
}};

std::unique_ptr<tables::Table> DemoNormalDefinitionRecord() {
  auto table = std::make_unique<tables::Table>(DefinitionFieldDefs(DefinitionKind::Normal));
  table->Append();
  for (const auto& [field, value] : kDemoNormalDefinition)
    table->FieldByName(field).SetAsString(value);
  return table;
}

}  // namespace lw::definitions
