#include "definitions/DefinitionRecord.h"

namespace lw::definitions {

std::shared_ptr<const tables::Table> DefinitionRecordCopy(const tables::Table& table,
                                                          std::size_t row) {
  auto copy = std::make_shared<tables::Table>(table.FieldDefs());
  copy->Append();
  for (std::size_t field = 0; field < table.FieldCount(); ++field)
    copy->FieldAt(field).SetValue(table.ValueAt(row, field));
  return copy;
}

}  // namespace lw::definitions
