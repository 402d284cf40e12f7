#include "discovery/tree/TreeBuilder.h"

#include <algorithm>
#include <bit>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "discovery/tree/InstalledApps.h"
#include "tables/FieldValue.h"

namespace lw::discovery {
namespace {

using tables::Value;

char Folded(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

/// Hashing and equality of names ignoring ASCII case, looked up by string_view without copies.
struct FoldedHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const {
    std::size_t hash = 14695981039346656037ull;
    for (const char c : text)
      hash = (hash ^ static_cast<unsigned char>(Folded(c))) * 1099511628211ull;
    return hash;
  }
};
struct FoldedEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
             return Folded(x) == Folded(y);
           });
  }
};
using NodesByName = std::unordered_map<std::string, NodeId, FoldedHash, FoldedEqual>;

const std::string& Text(const Value& value) {
  static const std::string empty;
  const auto* text = std::get_if<std::string>(&value);
  return text ? *text : empty;
}

/// Places machine nodes, finding or creating their provider and domain nodes.
class Placer {
 public:
  /// `trackChanges`: remember which sibling lists changed, for SortTouched.
  Placer(const MachineTable& table, MachineTree& tree, bool trackChanges)
      : table_(table), tree_(tree), trackChanges_(trackChanges) {
    for (const NodeId provider : tree.Roots()) {
      providers_.emplace(tree.Node(provider).caption, provider);
      NodesByName& domains = domains_[provider];
      for (const NodeId domain : tree.Children(provider))
        domains.emplace(tree.Node(domain).caption, domain);
    }
  }

  /// Adds the machine node of the record at `row` with its detail rows.
  NodeId Place(std::size_t row) {
    const std::vector<Value>& values = table_.Table().RowValues(row);
    const auto id = static_cast<std::int32_t>(std::get<std::int64_t>(values[kFieldId]));
    const std::string& provider = Text(values[kFieldProviderName]);
    const std::string& domain = Text(values[kFieldDomainName]);
    auto providerAt = providers_.find(std::string_view(provider));
    if (providerAt == providers_.end()) {
      providerAt =
          providers_.emplace(provider, tree_.Add(kNoNode, provider, {}, kImageProvider, id)).first;
      Touch(kNoNode);
    }
    NodesByName& domains = domains_[providerAt->second];
    auto domainAt = domains.find(std::string_view(domain));
    if (domainAt == domains.end()) {
      domainAt =
          domains.emplace(domain, tree_.Add(providerAt->second, domain, {}, kImageDomain, id))
              .first;
      Touch(providerAt->second);
    }
    const auto* flagValue = std::get_if<std::int64_t>(&values[kFieldDataContentFlag]);
    const std::uint32_t flags = flagValue ? static_cast<std::uint32_t>(*flagValue) : 0;
    const NodeId machine =
        tree_.Add(domainAt->second, Text(values[kFieldMachineName]),
                  (flags & kContentDescription) ? Text(values[kFieldDescription]) : std::string(),
                  (flags & kContentDisconnected) ? kImageRedMachine : kImageMachine, id);
    Touch(domainAt->second);
    AddDetailRows(machine, values, id, flags);
    return machine;
  }

  /// Drops provider and domain nodes removed since the maps were filled.
  void ForgetRemoved() {
    const auto dead = [&](const auto& entry) { return !tree_.IsAlive(entry.first); };
    std::erase_if(providers_, [&](const auto& entry) { return !tree_.IsAlive(entry.second); });
    std::erase_if(domains_, dead);
    for (auto& [provider, domains] : domains_)
      std::erase_if(domains, [&](const auto& entry) { return !tree_.IsAlive(entry.second); });
  }

  /// Sorts every list of siblings that changed.
  void SortTouched() {
    for (const NodeId parent : touched_) {
      if (parent == kNoNode || tree_.IsAlive(parent)) tree_.SortChildren(parent);
    }
  }

 private:
  void Touch(NodeId parent) {
    if (trackChanges_) touched_.insert(parent);
  }

  std::string FieldText(const std::vector<Value>& values, std::size_t field) const {
    return tables::ValueAsString(table_.Table().FieldDefs()[field], values[field]);
  }

  void AddDetailRows(NodeId machine, const std::vector<Value>& values, std::int32_t id,
                     std::uint32_t flags) {
    if (flags & kContentDisconnected) return;
    tree_.ReserveChildren(machine,
                          static_cast<std::size_t>(std::popcount(flags & kContentDetailBits)) + 2);
    for (const DetailRowField& detail : DetailRowFields()) {
      if (flags & detail.bit) {
        tree_.Add(machine, std::string(MachineFieldLabel(detail.field)),
                  FieldText(values, detail.field), kImageDetail, id);
      }
    }
    if (flags & kContentDetailBits) {
      tree_.Add(machine, std::string(MachineFieldLabel(kFieldScanDate)),
                FieldText(values, kFieldScanDate), kImageDetail, id);
    }
    if (flags & kContentInstalledApps) {
      std::vector<std::string> apps = SplitLines(Text(values[kFieldInstalledApps]));
      if (!apps.empty()) {
        const NodeId group = tree_.Add(machine, std::string(MachineFieldLabel(kFieldInstalledApps)),
                                       {}, kImageInstalledApps, id);
        tree_.ReserveChildren(group, apps.size());
        for (std::string& app : apps)
          tree_.Add(group, std::move(app), {}, kImageDetail, id);
        Touch(group);
      }
    }
    Touch(machine);
  }

  const MachineTable& table_;
  MachineTree& tree_;
  const bool trackChanges_;
  NodesByName providers_;
  std::unordered_map<NodeId, NodesByName> domains_;  // by provider node
  std::unordered_set<NodeId> touched_;
};

/// At most how many nodes the tree of the table has: a provider, a domain, the machine, its
/// detail rows, the Scan Date row, the Installed Apps group and one row per application.
std::size_t NodesNeeded(const MachineTable& table) {
  std::size_t nodes = 0;
  for (std::size_t row = 0; row < table.Count(); ++row) {
    nodes +=
        3 + static_cast<std::size_t>(std::popcount(table.FlagsAt(row) & kContentDetailBits)) + 2;
    if (const auto* apps =
            std::get_if<std::string>(&table.Table().ValueAt(row, kFieldInstalledApps)))
      nodes += static_cast<std::size_t>(std::count(apps->begin(), apps->end(), '\n')) + 1;
  }
  return nodes;
}

}  // namespace

void BuildTree(MachineTable& table, MachineTree& tree, const FilterConditions& filter) {
  const auto guard = table.Guard();
  const MachineFilter accepts(table.Table(), filter);
  tree.Clear();
  tree.Reserve(NodesNeeded(table));
  Placer placer(table, tree, false);
  for (std::size_t row = 0; row < table.Count(); ++row) {
    if (!accepts.Accepts(table.Table(), row)) continue;
    placer.Place(row);
  }
  tree.Sort();
}

void UpdateTree(MachineTable& table, MachineTree& tree, const FilterConditions& filter,
                std::span<const std::int32_t> ids) {
  const auto guard = table.Guard();
  const MachineFilter accepts(table.Table(), filter);
  Placer placer(table, tree, true);
  for (const std::int32_t id : ids) {
    if (const NodeId old = tree.MachineNode(id); old != kNoNode) {
      const NodeId parent = tree.Node(old).parent;
      tree.RemoveWithEmptyAncestors(old);
      if (!tree.IsAlive(parent)) placer.ForgetRemoved();
    }
    const std::optional<std::size_t> row = table.RowOf(id);
    if (row && accepts.Accepts(table.Table(), *row)) placer.Place(*row);
  }
  placer.SortTouched();
}

}  // namespace lw::discovery
