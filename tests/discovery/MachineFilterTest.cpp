/*
 * Tests the machine filter, from single comparisons up to the condition lists a user builds.
 * TestFilterCondition checks one operator against one field's text, and MachineFilter evaluates a
 * FilterConditions list row by row over a MachineTable. FilterPickValues builds each field's
 * drop-down values, and PickFilterValue and CustomFilterConditions rewrite the list when a value,
 * "[All]" or "[Custom...]" is chosen. Row results are compared as one string of accepted machine
 * names, in row order.
 */
#include <gtest/gtest.h>

#include "discovery/filters/MachineFilter.h"
#include "tests/discovery/MachineRecords.h"

namespace lw::discovery {
namespace {

using test::Add;
using test::Machine;

// For plain text, Equal ignores case but needs the whole text, so "Recep" fails. Blanks and
// NonBlanks ignore the value. Memo text is searched for the value case-sensitively, so "reader"
// misses "Reader". Ordering picks its kind per pair, so "10" beats "9" and "apple" sorts before
// "Banana" because case is ignored.
TEST(MachineFilterTest, OperatorsOnAFieldsText) {
  using Op = FilterOperator;
  struct Case {
    Op op;
    const char* field;
    const char* value;
    // Selects the memo comparison, which looks for the value inside multi-line text instead of
    // comparing the whole text.
    bool memo;
    bool passes;
  };
  const Case cases[] = {
      {Op::Equal, "Reception", "RECEPTION", false, true},
      {Op::Equal, "Reception", "Recep", false, false},
      {Op::NotEqual, "Reception", "reception", false, false},
      {Op::NotEqual, "", "x", false, true},
      {Op::Blanks, "", "anything", false, true},
      {Op::Blanks, "x", "anything", false, false},
      {Op::NonBlanks, "x", "", false, true},
      {Op::NonBlanks, "", "", false, false},
      // Memo: occurrence, case-sensitive.
      {Op::Equal, "Office\r\nReader\r\n", "Reader", true, true},
      {Op::Equal, "Office\r\nReader\r\n", "reader", true, false},
      {Op::NotEqual, "Office\r\nReader\r\n", "Zip", true, true},
      // Ordering: numbers as numbers, addresses as addresses, dates and texts as texts.
      {Op::Greater, "10", "9", false, true},
      {Op::Less, "523760", "1048576", false, true},
      {Op::GreaterOrEqual, "2600", "2600", false, true},
      {Op::LessOrEqual, "2601", "2600", false, false},
      {Op::Greater, "10.0.0.10", "10.0.0.9", false, true},
      {Op::Less, "2025-12-08", "2026-01-01", false, true},
      {Op::Greater, "2025-12-08 10:00:00", "2025-12-08", false, true},
      {Op::Less, "apple", "Banana", false, true},
      {Op::GreaterOrEqual, "PC", "pc", false, true},
      {Op::Less, "", "zzz", false, false},  // an empty field passes no ordering test
      {Op::Greater, "", "", false, false},
  };
  for (const Case& c : cases) {
    // One loop serves every case, so the trace names the operator and both strings to show which
    // row failed.
    SCOPED_TRACE(std::string(FilterOperatorText(c.op)) + " '" + c.field + "' '" + c.value + "'");
    EXPECT_EQ(TestFilterCondition(c.op, c.field, c.value, c.memo), c.passes);
  }
}

// There are three rows: A (domain D, description Hall), B (domain D, no description) and C (domain
// E, description Lab). Conditions fold left to right, so "or after and" means (Domain = E) or
// (Machine = A), which gives AC. An unknown field stops the fold with the value so far: Domain = D
// has already kept A and B, and an unknown first field keeps every row.
TEST(MachineFilterTest, ConditionsJoinInListOrder) {
  MachineTable table;
  MachineRecord a = Machine("P", "D", "A");
  a.description = "Hall";
  Add(table, a);
  Add(table, Machine("P", "D", "B"));
  MachineRecord c = Machine("P", "E", "C");
  c.description = "Lab";
  Add(table, c);

  using C = FilterCombine;
  using Op = FilterOperator;
  struct Case {
    const char* name;
    FilterConditions conditions;
    std::string accepted;
  };
  const std::vector<Case> cases{
      {"no condition", {}, "ABC"},
      {"blanks", {{C::And, Op::Blanks, "Description", "x"}}, "B"},
      {"equals A or equals B",
       {{C::And, Op::Equal, "MachineName", "a"}, {C::Or, Op::Equal, "MachineName", "B"}},
       "AB"},
      {"and narrows",
       {{C::And, Op::Equal, "DomainName", "D"}, {C::And, Op::NonBlanks, "Description", "x"}},
       "A"},
      {"or after and",
       {{C::And, Op::Equal, "DomainName", "E"}, {C::Or, Op::Equal, "MachineName", "A"}},
       "AC"},
      {"an unknown field ends the evaluation with the result so far",
       {{C::And, Op::Equal, "DomainName", "D"},
        {C::And, Op::Equal, "NoSuchField", "x"},
        {C::And, Op::Equal, "MachineName", "A"}},
       "AB"},
      {"unknown field first accepts all", {{C::And, Op::Equal, "Nope", "x"}}, "ABC"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // The filter is built once from the table's layout and is then asked about each row index of
    // that same table.
    const MachineFilter filter(table.Table(), test.conditions);
    std::string accepted;
    for (std::size_t row = 0; row < table.Count(); ++row) {
      if (filter.Accepts(table.Table(), row)) accepted += table.ReadRow(row).machine;
    }
    EXPECT_EQ(accepted, test.accepted);
  }
}

// The first pick field is ProviderName, captioned "Provider", and a field with no label shows its
// name. Each value list starts with "[All]" and "[Custom...]", followed by the distinct values
// sorted ignoring case. "D" and "d" collapse to the first spelling seen, and memo fields give one
// value per line, so "zip" and "Zip" become one entry.
TEST(MachineFilterTest, PickRowsAndTheirValues) {
  const std::vector<FilterPickField> fields = FilterPickFields();
  ASSERT_EQ(fields.size(), 21u);  // 25 fields minus ID, Node, DataContentFlag, LastUpdateDateTime
  EXPECT_EQ(fields.front().fieldName, "ProviderName");
  EXPECT_EQ(fields.front().caption, "Provider");
  EXPECT_EQ(fields[3].caption, "Description");  // no label: its name

  MachineTable table;
  MachineRecord a = Machine("P", "D", "A");
  a.osVersion = "5.1";
  a.installedApps = "Office\r\nzip\r\n";
  Add(table, a);
  MachineRecord b = Machine("P", "d", "b");
  b.osVersion = "5.1";
  b.installedApps = "Zip\r\n7-Zip";
  Add(table, b);
  Add(table, Machine("P", "D", "C"));

  using V = std::vector<std::string>;
  EXPECT_EQ(FilterPickValues(table.Table(), "ProviderName"), (V{"[All]", "[Custom...]", "P"}));
  EXPECT_EQ(FilterPickValues(table.Table(), "DomainName"), (V{"[All]", "[Custom...]", "D"}));
  EXPECT_EQ(FilterPickValues(table.Table(), "MachineName"),
            (V{"[All]", "[Custom...]", "A", "b", "C"}));
  EXPECT_EQ(FilterPickValues(table.Table(), "InstalledApps"),
            (V{"[All]", "[Custom...]", "7-Zip", "Office", "zip"}));
  // A field that is empty in every record offers only "[All]", with no custom entry.
  EXPECT_EQ(FilterPickValues(table.Table(), "Processor"), V{"[All]"});
}

// Picking a value drops that field's earlier condition and appends the new one, so the second
// DomainName pick leaves two conditions with LAB last. FieldHasCondition matches field names
// ignoring case.
TEST(MachineFilterTest, PickingReplacesTheFieldsConditions) {
  FilterConditions conditions;
  EXPECT_TRUE(PickFilterValue(conditions, "DomainName", "CORP"));
  EXPECT_TRUE(PickFilterValue(conditions, "MachineName", "PC1"));
  EXPECT_TRUE(PickFilterValue(conditions, "DomainName", "LAB"));
  ASSERT_EQ(conditions.size(), 2u);
  EXPECT_EQ(conditions[1].value, "LAB");
  EXPECT_TRUE(FieldHasCondition(conditions, "domainname"));

  // "[Custom...]" with "blanks" and any text keeps machines without a description.
  const FilterConditions custom = CustomFilterConditions(
      "Description", {FilterOperator::Blanks, "x"}, false, {std::nullopt, "ignored"});
  ASSERT_EQ(custom.size(), 1u);
  EXPECT_TRUE(PickFilterValue(conditions, "Description", kFilterCustom, custom));
  EXPECT_EQ(conditions.back().op, FilterOperator::Blanks);
  // "[All]" removes it again, and the last condition gone leaves the table unfiltered.
  EXPECT_TRUE(PickFilterValue(conditions, "Description", kFilterAll));
  EXPECT_FALSE(FieldHasCondition(conditions, "Description"));
  PickFilterValue(conditions, "DomainName", "");
  // After the empty DomainName pick and this "[All]" have cleared the list, the call returns
  // false, the unfiltered state whose tab title is checked below.
  EXPECT_FALSE(PickFilterValue(conditions, "MachineName", kFilterAll));
  EXPECT_EQ(MachinesTabTitle(false), "Available &Machines");
  EXPECT_EQ(MachinesTabTitle(true), "Filtered &Machines");
}

// A line is complete only with both an operator and a non-empty value, even for Blanks. An
// incomplete first line yields no conditions even when the second line is complete. The bool joins
// the second line with Or when true and with And when false, and the first line comes out as And.
TEST(MachineFilterTest, CustomDialogLines) {
  using Op = FilterOperator;
  EXPECT_FALSE((CustomFilterLine{Op::Blanks, ""}.Complete()));
  EXPECT_FALSE((CustomFilterLine{std::nullopt, "x"}.Complete()));
  EXPECT_TRUE(CustomFilterConditions("F", {std::nullopt, "x"}, true, {Op::Equal, "y"}).empty());
  const FilterConditions both =
      CustomFilterConditions("F", {Op::Equal, "A"}, true, {Op::Equal, "B"});
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(both[0], (FilterCondition{FilterCombine::And, Op::Equal, "F", "A"}));
  EXPECT_EQ(both[1], (FilterCondition{FilterCombine::Or, Op::Equal, "F", "B"}));
  EXPECT_EQ(CustomFilterConditions("F", {Op::Less, "A"}, false, {Op::Greater, "B"})[1].combine,
            FilterCombine::And);
}

}  // namespace
}  // namespace lw::discovery
