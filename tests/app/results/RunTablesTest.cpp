#include "app/results/RunTables.h"

#include <gtest/gtest.h>

#include <string>

namespace lw::app {
namespace {

TEST(RunTables, LongTextsAreCutToTheirFields) {
  tables::Table results(StatusQueueFields());
  const std::string status(116, 'S');
  const std::string description(700, 'd');
  AppendStatusRow(results, "PC-01", status, description);
  EXPECT_EQ(results.FieldByName("Status").AsString(), status.substr(0, 80));
  EXPECT_EQ(results.FieldByName("Descriptions").AsString(), description.substr(0, 600));
  EXPECT_EQ(results.FieldByName("ID").AsInteger(), 1);

  tables::Table failed(FailedComputersFields());
  std::string reason(255, 'r');
  reason += "-cut";
  AppendFailedComputer(failed, "Microsoft Windows Network", "LAB", std::string(61, 'M'), reason,
                       "CREATESHORTCUT");
  EXPECT_EQ(failed.FieldByName("FailReason").AsString(), std::string(255, 'r'));
  EXPECT_EQ(failed.FieldByName("MachineName").AsString(), std::string(60, 'M'));
  EXPECT_EQ(failed.FieldByName("Action").AsString(), "CREATESHORTCUT");
}

TEST(RunTables, FieldLayouts) {
  const auto describe = [](const std::vector<tables::FieldDef>& defs) {
    std::string text;
    for (const auto& def : defs) {
      text += def.name + ":" + std::to_string(static_cast<int>(def.type)) + ":" +
              std::to_string(def.type == tables::FieldType::String ? def.size : 0) + " ";
    }
    return text;
  };
  EXPECT_EQ(describe(MachineQueueFields()),
            "ID:9:0 ProviderName:1:60 DomainName:1:60 MachineName:1:60 ");
  EXPECT_EQ(describe(StatusQueueFields()),
            "ID:9:0 MachineName:1:80 Status:1:80 Descriptions:1:600 ");
  EXPECT_EQ(describe(FailedComputersFields()),
            "ID:9:0 ProviderName:1:60 DomainName:1:60 MachineName:1:60 FailReason:1:255 "
            "Action:1:50 ");
}

}  // namespace
}  // namespace lw::app
