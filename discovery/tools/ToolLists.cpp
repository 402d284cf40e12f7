/*
 * Builds what the machine tools list from the machine table, and only reads the table. The ID
 * lists come from one filtered sort by provider, domain and machine name. The dialogs get their
 * provider and domain choices, case-insensitively distinct. Other helpers give CR LF separated
 * machine names and a whole-day count between two date-times.
 */
#include "discovery/tools/ToolLists.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <unordered_set>

#include "tables/DateTime.h"

namespace lw::discovery {
namespace {

// Lower-cases ASCII letters only, leaving other bytes as they are. Used as the key for
// case-insensitive distinctness.
std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

/// The IDs of the rows `keep` accepts, ordered by provider, domain and machine name.
template <typename Keep>
std::vector<std::int32_t> SortedIds(const MachineTable& table, Keep keep) {
  struct Row {
    std::string provider, domain, machine;
    std::int32_t id;
  };
  std::vector<Row> rows;
  for (std::size_t row = 0; row < table.Count(); ++row) {
    if (!keep(row)) continue;
    rows.push_back({table.TextAt(row, kFieldProviderName), table.TextAt(row, kFieldDomainName),
                    table.TextAt(row, kFieldMachineName), table.IdAt(row)});
  }
  // The tuple compare is byte-wise and case-sensitive. stable_sort keeps table order for equal
  // triples, such as the same machine held twice.
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
    return std::tie(a.provider, a.domain, a.machine) < std::tie(b.provider, b.domain, b.machine);
  });
  std::vector<std::int32_t> ids;
  for (const Row& row : rows)
    ids.push_back(row.id);
  return ids;
}

void AddDistinct(std::vector<std::string>& list, std::unordered_set<std::string>& seen,
                 const std::string& name) {
  // Empty names are skipped, and the first spelling seen wins: after "Corp", a later "CORP" is not
  // added.
  if (!name.empty() && seen.insert(Lower(name)).second) list.push_back(name);
}

}  // namespace

std::vector<std::int32_t> DisconnectedMachineIds(const MachineTable& table) {
  return SortedIds(
      table, [&](std::size_t row) { return (table.FlagsAt(row) & kContentDisconnected) != 0; });
}

std::vector<std::int32_t> FetchedMachineIds(const MachineTable& table, double since) {
  return SortedIds(table, [&](std::size_t row) {
    // A row with no LastUpdateDateTime is never counted as fetched. The test is inclusive, so a
    // row written exactly at `since` is listed.
    const std::optional<double> written = table.ReadRow(row).lastUpdateDateTime;
    return written && *written >= since;
  });
}

ProviderDomainChoice ProviderDomainChoices(const MachineTable& table,
                                           std::optional<std::int32_t> current,
                                           std::string_view defaultProvider) {
  ProviderDomainChoice choice;
  std::unordered_set<std::string> providers;
  std::unordered_set<std::string> domains;
  for (std::size_t row = 0; row < table.Count(); ++row) {
    AddDistinct(choice.providers, providers, table.TextAt(row, kFieldProviderName));
    AddDistinct(choice.domains, domains, table.TextAt(row, kFieldDomainName));
  }
  if (current) {
    // A current ID with no row leaves both starting texts empty.
    if (const std::optional<std::size_t> row = table.RowOf(*current)) {
      choice.provider = table.TextAt(*row, kFieldProviderName);
      choice.domain = table.TextAt(*row, kFieldDomainName);
    }
  }
  // Only the provider gets a default; the domain stays empty. The default joins the list only if
  // no name equal to it, ignoring case, is there yet.
  if (choice.provider.empty() && !defaultProvider.empty()) {
    choice.provider = defaultProvider;
    AddDistinct(choice.providers, providers, choice.provider);
  }
  return choice;
}

std::string MachineNamesText(const MachineTable& table, const std::vector<std::int32_t>& ids) {
  std::string text;
  for (const std::int32_t id : ids) {
    // IDs with no row are skipped, and every name, the last included, is followed by CR LF.
    if (const std::optional<std::size_t> row = table.RowOf(id))
      text += table.TextAt(*row, kFieldMachineName) + "\r\n";
  }
  return text;
}

int DaysBefore(double chosen, double today) {
  // The difference of the two DateOf values, truncated toward zero; a chosen date after today
  // gives a negative count.
  return static_cast<int>(std::trunc(tables::DateOf(today) - tables::DateOf(chosen)));
}

}  // namespace lw::discovery
