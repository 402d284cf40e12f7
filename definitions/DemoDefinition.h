#pragma once

#include <array>
#include <memory>
#include <string_view>
#include <utility>

#include "tables/Table.h"

namespace lw::definitions {

/// The Normal editor's demo definition, "Notepad Link": its fields and values in table order
/// (the fields left out stay empty).
extern const std::array<std::pair<std::string_view, std::string_view>, 8> kDemoNormalDefinition;

/// A Normal definition table holding the demo definition as its one, current record: the form
/// a run hands its workers.
std::unique_ptr<tables::Table> DemoNormalDefinitionRecord();

}  // namespace lw::definitions
