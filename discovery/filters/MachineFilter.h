#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tables/Table.h"

// The Filtering tab's logic: the conditions that narrow the machine tree, the values offered for
// each field and the custom filter dialog's rules.
namespace lw::discovery {

enum class FilterCombine : std::uint8_t { And = 0, Or = 1 };

/// The order is the index stored in a condition.
enum class FilterOperator : std::uint8_t {
  NotEqual = 0,
  GreaterOrEqual = 1,
  LessOrEqual = 2,
  Equal = 3,
  Greater = 4,
  Less = 5,
  Blanks = 6,
  NonBlanks = 7,
};
inline constexpr std::size_t kFilterOperatorCount = 8;
/// "does not equal", "is greater than or equal to", ... as the custom filter dialog lists them.
std::string_view FilterOperatorText(FilterOperator op);

struct FilterCondition {
  FilterCombine combine = FilterCombine::And;
  FilterOperator op = FilterOperator::Equal;
  std::string fieldName;
  std::string value;
  bool operator==(const FilterCondition&) const = default;
};

using FilterConditions = std::vector<FilterCondition>;

/// One test of a field's text. Blanks and non-blanks test for an empty text; equality ignores
/// case; in a memo field (`memo`) equality means `value` occurs in the text, case-sensitive. The
/// ordering operators compare as numbers when both texts are numbers, as addresses when both are
/// dotted IPv4 addresses, otherwise as texts ignoring case (dates are stored as YYYY-MM-DD, so
/// they order as texts); an empty field passes no ordering test.
bool TestFilterCondition(FilterOperator op, std::string_view fieldText, std::string_view value,
                         bool memo);

/// The conditions bound to the fields of one table, ready to test its records.
class MachineFilter {
 public:
  MachineFilter() = default;
  MachineFilter(const tables::Table& table, const FilterConditions& conditions);
  bool Active() const { return !steps_.empty(); }
  /// Conditions in order, each joined to the result so far by its Combine; a condition on a
  /// field the table lacks ends the evaluation with the result so far.
  bool Accepts(const tables::Table& table, std::size_t row) const;

 private:
  struct Step {
    FilterCondition condition;
    std::optional<std::size_t> field;
    bool memo = false;
  };
  std::vector<Step> steps_;
};

/// A field offered for filtering: every visible field of the machine table, in field order.
struct FilterPickField {
  std::string fieldName;
  std::string caption;
};
std::vector<FilterPickField> FilterPickFields();

inline constexpr std::string_view kFilterAll = "[All]";
inline constexpr std::string_view kFilterCustom = "[Custom...]";

/// The drop-down list of a field: its distinct non-blank values (for the memo field each line),
/// distinct and sorted ignoring case, with "[All]" sorted in, then "[Custom...]" when the list
/// holds more than one entry.
std::vector<std::string> FilterPickValues(const tables::Table& table, std::string_view fieldName);

/// One line of the custom filter dialog.
struct CustomFilterLine {
  std::optional<FilterOperator> op;
  std::string value;
  /// Complete: an operator chosen and a value typed (also for blanks and non-blanks).
  bool Complete() const { return op.has_value() && !value.empty(); }
};

/// The conditions of the custom filter dialog's OK (enabled while the first line is complete):
/// the first line with And, the second (when complete) joined by And or Or.
FilterConditions CustomFilterConditions(std::string_view fieldName, const CustomFilterLine& first,
                                        bool orSecond, const CustomFilterLine& second);

/// Picking `pick` for a field: every condition on the field goes; "[All]" and "" add nothing,
/// "[Custom...]" adds `custom` (what the dialog answered; empty on Cancel), any other value adds
/// an equality. Answers true when the table is filtered afterwards.
bool PickFilterValue(FilterConditions& conditions, std::string_view fieldName,
                     std::string_view pick, const FilterConditions& custom = {});

/// True when a condition names the field (its pick row is drawn blue).
bool FieldHasCondition(const FilterConditions& conditions, std::string_view fieldName);

/// Title of the machines tab after the Filtering tab is left.
std::string_view MachinesTabTitle(bool filtered);

}  // namespace lw::discovery
