/*
 * Tests machine table rows against the Filtering tab's conditions and builds the lists the tab
 * edits. TestFilterCondition performs one test. MachineFilter looks up each condition's field
 * index and memo flag once, and Accepts folds its steps left to right over a row. Because it keeps
 * indices, Accepts must be given the table the filter was built from. FilterPickValues fills a
 * field's drop-down, while PickFilterValue and CustomFilterConditions rewrite the condition list.
 */
#include "discovery/filters/MachineFilter.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "discovery/machines/MachineFields.h"
#include "discovery/machines/MachineNameRules.h"
#include "discovery/tree/CaptionOrder.h"
#include "discovery/tree/InstalledApps.h"
#include "tables/FieldValue.h"

namespace lw::discovery {
namespace {

std::optional<double> AsNumber(std::string_view text) {
  text = TrimBlanks(text);
  if (text.empty()) return std::nullopt;
  double number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return number;
}

/// <0, 0 or >0 as the ordering operators see the two texts.
int OrderOf(std::string_view fieldText, std::string_view value) {
  if (const auto a = AsNumber(fieldText), b = AsNumber(value); a && b)
    return *a < *b ? -1 : (*a > *b ? 1 : 0);
  if (const auto a = ParseDottedAddress(fieldText), b = ParseDottedAddress(value); a && b)
    return *a < *b ? -1 : (*a > *b ? 1 : 0);
  return CompareCaptionsIgnoringCase(fieldText, value);
}

}  // namespace

std::string_view FilterOperatorText(FilterOperator op) {
  static constexpr std::array<std::string_view, kFilterOperatorCount> texts{
      "does not equal",
      "is greater than or equal to",
      "is less than or equal to",
      "equals",
      "is greater than",
      "is less than",
      "blanks",
      "non blanks"};
  // The enum's value is the array index; a value outside the eight gives an empty text.
  const auto index = static_cast<std::size_t>(op);
  return index < texts.size() ? texts[index] : std::string_view{};
}

// Blanks and non-blanks ignore `value`. In a memo field, equality searches for `value` anywhere in
// the text rather than comparing the whole text.
bool TestFilterCondition(FilterOperator op, std::string_view fieldText, std::string_view value,
                         bool memo) {
  switch (op) {
    case FilterOperator::Blanks:
      return fieldText.empty();
    case FilterOperator::NonBlanks:
      return !fieldText.empty();
    case FilterOperator::Equal:
      return memo ? fieldText.find(value) != std::string_view::npos
                  : tables::EqualsIgnoringCase(fieldText, value);
    case FilterOperator::NotEqual:
      return memo ? fieldText.find(value) == std::string_view::npos
                  : !tables::EqualsIgnoringCase(fieldText, value);
    case FilterOperator::GreaterOrEqual:
      return !fieldText.empty() && OrderOf(fieldText, value) >= 0;
    case FilterOperator::LessOrEqual:
      return !fieldText.empty() && OrderOf(fieldText, value) <= 0;
    case FilterOperator::Greater:
      return !fieldText.empty() && OrderOf(fieldText, value) > 0;
    case FilterOperator::Less:
      return !fieldText.empty() && OrderOf(fieldText, value) < 0;
  }
  return false;
}

// A condition on a field the table lacks is still kept, with an empty field index, so that Accepts
// stops at it.
MachineFilter::MachineFilter(const tables::Table& table, const FilterConditions& conditions) {
  for (const FilterCondition& condition : conditions) {
    Step step{condition, table.FindField(condition.fieldName), false};
    if (step.field) step.memo = table.FieldDefs()[*step.field].type == tables::FieldType::Memo;
    steps_.push_back(std::move(step));
  }
}

// With no steps, every row passes. The fold has no precedence: [And A, Or B, And C] means ((A or
// B) and C). Take a row where A fails and B passes: A sets false, B is tested because the result
// is false and sets true, then C is tested because the result is true.
bool MachineFilter::Accepts(const tables::Table& table, std::size_t row) const {
  bool accepted = true;
  for (const Step& step : steps_) {
    if (!step.field) break;
    const bool isAnd = step.condition.combine == FilterCombine::And;
    if (isAnd != accepted) continue;  // And tests only while accepted, Or only while refused
    const bool passed = TestFilterCondition(step.condition.op, table.TextAt(row, *step.field),
                                            step.condition.value, step.memo);
    if (isAnd)
      accepted = passed;
    else if (passed)
      accepted = true;
  }
  return accepted;
}

// Hidden fields are left out; each entry pairs the data field's name with the label shown for it.
std::vector<FilterPickField> FilterPickFields() {
  std::vector<FilterPickField> fields;
  const auto& defs = MachineDataFields();
  for (std::size_t field = 0; field < defs.size(); ++field) {
    if (!IsHiddenMachineField(field))
      fields.push_back({defs[field].name, std::string(MachineFieldLabel(field))});
  }
  return fields;
}

std::vector<std::string> FilterPickValues(const tables::Table& table, std::string_view fieldName) {
  std::vector<std::string> values;
  // An unknown field yields no values, so the list holds only "[All]".
  if (const std::optional<std::size_t> field = table.FindField(fieldName)) {
    const bool memo = table.FieldDefs()[*field].type == tables::FieldType::Memo;
    for (std::size_t row = 0; row < table.RecordCount(); ++row) {
      std::string text = table.TextAt(row, *field);
      if (!memo) {
        if (!text.empty()) values.push_back(std::move(text));
        continue;
      }
      for (std::string& line : SplitLines(text)) {
        if (!line.empty()) values.push_back(std::move(line));
      }
    }
  }
  const auto less = [](const std::string& a, const std::string& b) {
    return CompareCaptionsIgnoringCase(a, b) < 0;
  };
  // The stable sort keeps the rows' order among values equal ignoring case, so unique keeps the
  // spelling that came first in the table. For example, "corp" in an earlier row wins over "CORP"
  // in a later one.
  std::stable_sort(values.begin(), values.end(), less);
  values.erase(std::unique(values.begin(), values.end(),
                           [](const std::string& a, const std::string& b) {
                             return CompareCaptionsIgnoringCase(a, b) == 0;
                           }),
               values.end());
  const auto placeSorted = [&](std::string_view entry) {
    const std::string text(entry);
    values.insert(std::upper_bound(values.begin(), values.end(), text, less), text);
  };
  // upper_bound places each entry after any value comparing equal to it. "[Custom...]" is counted
  // after "[All]": one distinct value plus "[All]" makes two entries, so "[Custom...]" is offered.
  placeSorted(kFilterAll);
  if (values.size() > 1) placeSorted(kFilterCustom);
  return values;
}

FilterConditions CustomFilterConditions(std::string_view fieldName, const CustomFilterLine& first,
                                        bool orSecond, const CustomFilterLine& second) {
  FilterConditions conditions;
  // Without a complete first line nothing is filtered, even when the second line is complete.
  if (!first.Complete()) return conditions;
  conditions.push_back({FilterCombine::And, *first.op, std::string(fieldName), first.value});
  if (second.Complete()) {
    conditions.push_back({orSecond ? FilterCombine::Or : FilterCombine::And, *second.op,
                          std::string(fieldName), second.value});
  }
  return conditions;
}

bool PickFilterValue(FilterConditions& conditions, std::string_view fieldName,
                     std::string_view pick, const FilterConditions& custom) {
  // The field's old conditions are removed first, matched by name ignoring case, so a pick
  // replaces them rather than adding to them.
  std::erase_if(conditions, [&](const FilterCondition& condition) {
    return tables::EqualsIgnoringCase(condition.fieldName, fieldName);
  });
  if (pick == kFilterCustom) {
    conditions.insert(conditions.end(), custom.begin(), custom.end());
  } else if (!pick.empty() && pick != kFilterAll) {
    conditions.push_back(
        {FilterCombine::And, FilterOperator::Equal, std::string(fieldName), std::string(pick)});
  }
  // Counts the conditions of every field, not only this one.
  return !conditions.empty();
}

bool FieldHasCondition(const FilterConditions& conditions, std::string_view fieldName) {
  return std::any_of(conditions.begin(), conditions.end(), [&](const FilterCondition& condition) {
    return tables::EqualsIgnoringCase(condition.fieldName, fieldName);
  });
}

std::string_view MachinesTabTitle(bool filtered) {
  return filtered ? "Filtered &Machines" : "Available &Machines";
}

}  // namespace lw::discovery
