#include "discovery/tree/TreeBuilder.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <string>
#include <thread>
#include <unordered_map>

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
  /// `sorted`: each node goes straight to its sorted place, a machine with its detail rows in one
  /// insertion (a tree brought up to date); otherwise nodes are appended and the caller sorts.
  Placer(const MachineTable& table, MachineTree& tree, bool sorted)
      : table_(table), tree_(tree), sorted_(sorted) {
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
    if (providerAt == providers_.end())
      providerAt =
          providers_.emplace(provider, AddNode(kNoNode, provider, {}, kImageProvider, id)).first;
    NodesByName& domains = domains_[providerAt->second];
    auto domainAt = domains.find(std::string_view(domain));
    if (domainAt == domains.end())
      domainAt =
          domains.emplace(domain, AddNode(providerAt->second, domain, {}, kImageDomain, id)).first;
    const auto* flagValue = std::get_if<std::int64_t>(&values[kFieldDataContentFlag]);
    const std::uint32_t flags = flagValue ? static_cast<std::uint32_t>(*flagValue) : 0;
    std::string value =
        (flags & kContentDescription) ? Text(values[kFieldDescription]) : std::string();
    const int image = (flags & kContentDisconnected) ? kImageRedMachine : kImageMachine;
    if (!sorted_) {
      const NodeId machine =
          tree_.Add(domainAt->second, Text(values[kFieldMachineName]), std::move(value), image, id);
      AddDetailRows(machine, values, id, flags);
      return machine;
    }
    const NodeId machine =
        tree_.AddDetached(Text(values[kFieldMachineName]), std::move(value), image, id);
    AddDetailRows(machine, values, id, flags);
    tree_.AttachSorted(domainAt->second, machine);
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

 private:
  NodeId AddNode(NodeId parent, const std::string& caption, std::string value, int image,
                 std::int32_t id) {
    if (!sorted_) return tree_.Add(parent, caption, std::move(value), image, id);
    const NodeId node = tree_.AddDetached(caption, std::move(value), image, id);
    tree_.AttachSorted(parent, node);
    return node;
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
        if (sorted_) tree_.SortChildren(group);
      }
    }
    if (sorted_) tree_.SortChildren(machine);
  }

  const MachineTable& table_;
  MachineTree& tree_;
  const bool sorted_;
  NodesByName providers_;
  std::unordered_map<NodeId, NodesByName> domains_;  // by provider node
};

/// Past this many machine nodes whose records are gone (a scan emptied the table), rebuilding
/// the tree costs less than taking the nodes out one by one.
constexpr std::size_t kRemovalsWorthARebuild = 64;

std::size_t MachinesWithoutRecord(const MachineTable& table, const MachineTree& tree) {
  std::size_t gone = 0;
  for (const auto& [id, node] : tree.MachineNodes())
    gone += table.RowOf(id) ? 0 : 1;
  return gone;
}

/// UpdateTree's placement with the table's lock held.
void UpdateLocked(const MachineTable& table, MachineTree& tree, const FilterConditions& filter,
                  std::span<const std::int32_t> ids);

/// BuildTree with the table's lock held, inside the tree's reset.
void Build(const MachineTable& table, MachineTree& tree, const FilterConditions& filter) {
  const MachineFilter accepts(table.Table(), filter);
  tree.Clear();
  Placer placer(table, tree, false);
  for (std::size_t row = 0; row < table.Count(); ++row) {
    if (!accepts.Accepts(table.Table(), row)) continue;
    placer.Place(row);
  }
  tree.Sort();
}

}  // namespace

void BuildTree(MachineTable& table, MachineTree& tree, const FilterConditions& filter) {
  // The reset ends after the lock is released: whoever hears of it may read the table.
  tree.BeginReset();
  {
    const auto guard = table.Guard();
    Build(table, tree, filter);
  }
  tree.EndReset();
}

bool BuildTreeInSlices(MachineTable& table, MachineTree& tree, const FilterConditions& filter) {
  constexpr std::size_t kRowsPerSlice = 256;
  tree.Clear();
  Placer placer(table, tree, false);
  MachineFilter accepts;
  std::size_t count = 0;
  {
    const auto guard = table.Guard();
    count = table.Count();
    accepts = MachineFilter(table.Table(), filter);
  }
  for (std::size_t row = 0; row < count;) {
    // The table's lock is not fair: taken again at once, it would keep the window's thread,
    // woken by its release, waiting through the whole build. A moment lets that thread in.
    if (row > 0) std::this_thread::sleep_for(std::chrono::microseconds(100));
    const auto guard = table.Guard();
    if (table.Count() != count) return false;
    for (const std::size_t end = std::min(count, row + kRowsPerSlice); row < end; ++row)
      if (accepts.Accepts(table.Table(), row)) placer.Place(row);
  }
  tree.Sort();
  return true;
}

void UpdateTree(MachineTable& table, MachineTree& tree, const FilterConditions& filter,
                std::span<const std::int32_t> ids) {
  bool rebuild = false;
  {
    const auto guard = table.Guard();
    const bool removes = std::any_of(ids.begin(), ids.end(), [&](std::int32_t id) {
      return !table.RowOf(id) && tree.MachineNode(id) != kNoNode;
    });
    rebuild = removes && MachinesWithoutRecord(table, tree) > kRemovalsWorthARebuild;
  }
  if (rebuild) {
    BuildTree(table, tree, filter);
    return;
  }
  // One regroup, not a change a row: a view with many rows open follows it far faster. Like a
  // reset, it ends after the lock is released.
  struct Regroup {
    MachineTree& tree;
    explicit Regroup(MachineTree& t) : tree(t) { tree.BeginRegroup(); }
    ~Regroup() { tree.EndRegroup(); }
  } regroup(tree);
  const auto guard = table.Guard();
  UpdateLocked(table, tree, filter, ids);
}

namespace {

void UpdateLocked(const MachineTable& table, MachineTree& tree, const FilterConditions& filter,
                  std::span<const std::int32_t> ids) {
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
}

}  // namespace

}  // namespace lw::discovery
