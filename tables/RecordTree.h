#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "tables/TableTypes.h"

namespace lw::tables::detail {

/// One record: its values in field order, its serial number (what a bookmark holds) and its
/// place in the tree.
struct RecordNode {
  std::vector<Value> values;
  std::uint64_t serial = 0;

  RecordNode* left = nullptr;
  RecordNode* right = nullptr;
  RecordNode* parent = nullptr;
  std::uint32_t count = 1;  // records in the subtree rooted here
  std::uint32_t priority = 0;
};

/// The records of a table in order: a treap keyed by position, so that inserting, deleting,
/// finding the n-th record and finding a record's position all take O(log n). A plain array
/// would make deleting records in a loop quadratic on tables of 100,000 records.
class RecordTree {
 public:
  RecordTree() = default;
  ~RecordTree();
  RecordTree(const RecordTree&) = delete;
  RecordTree& operator=(const RecordTree&) = delete;

  std::size_t Size() const;
  RecordNode* At(std::size_t index) const;  // index < Size()
  std::size_t IndexOf(const RecordNode* node) const;
  RecordNode* First() const;
  RecordNode* Last() const;
  static RecordNode* Next(const RecordNode* node);   // nullptr after the last
  static RecordNode* Prior(const RecordNode* node);  // nullptr before the first

  /// Places `node` so that it becomes the record at `index` (index <= Size()).
  RecordNode* Insert(std::size_t index, std::unique_ptr<RecordNode> node);
  /// Removes and frees `node`.
  void Erase(RecordNode* node);
  void Clear();
  void Swap(RecordTree& other) noexcept;

 private:
  std::uint32_t NextPriority();

  RecordNode* root_ = nullptr;
  std::uint32_t random_ = 0x9E3779B9u;
};

}  // namespace lw::tables::detail
