#pragma once

#include <cstddef>
#include <memory>

#include "tables/Table.h"

namespace lw::definitions {

/// A table of `table`'s fields holding a copy of its record `row`, current: the chosen
/// definition as a run hands it to its workers, unchanged by later edits of the store.
std::shared_ptr<const tables::Table> DefinitionRecordCopy(const tables::Table& table,
                                                          std::size_t row);

}  // namespace lw::definitions
