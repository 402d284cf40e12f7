#include "app/ui/MachineFileSchema.h"

namespace lw::app::ui {

std::vector<tables::FieldDef> MachineDataFields() {
  using tables::FieldType;
  return {{"ID", FieldType::AutoInc, 0},
          {"ProviderName", FieldType::String, 60},
          {"DomainName", FieldType::String, 60},
          {"MachineName", FieldType::String, 60},
          {kDataContentFlagField, FieldType::Integer, 0}};
}

}  // namespace lw::app::ui
