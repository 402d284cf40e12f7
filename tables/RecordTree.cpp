#include "tables/RecordTree.h"

#include <utility>

namespace lw::tables::detail {
namespace {

std::uint32_t CountOf(const RecordNode* node) {
  return node ? node->count : 0;
}

// Recomputes a node's count and points its children back at it.
void Update(RecordNode* node) {
  node->count = 1 + CountOf(node->left) + CountOf(node->right);
  if (node->left) node->left->parent = node;
  if (node->right) node->right->parent = node;
}

// Splits `node` into its first `index` records (`left`) and the rest (`right`).
void Split(RecordNode* node, std::size_t index, RecordNode** left, RecordNode** right) {
  if (!node) {
    *left = *right = nullptr;
    return;
  }
  if (index <= CountOf(node->left)) {
    Split(node->left, index, left, &node->left);
    Update(node);
    *right = node;
  } else {
    Split(node->right, index - CountOf(node->left) - 1, &node->right, right);
    Update(node);
    *left = node;
  }
}

RecordNode* Merge(RecordNode* left, RecordNode* right) {
  if (!left) return right;
  if (!right) return left;
  if (left->priority > right->priority) {
    left->right = Merge(left->right, right);
    Update(left);
    return left;
  }
  right->left = Merge(left, right->left);
  Update(right);
  return right;
}

}  // namespace

RecordTree::~RecordTree() {
  Clear();
}

std::size_t RecordTree::Size() const {
  return CountOf(root_);
}

RecordNode* RecordTree::At(std::size_t index) const {
  RecordNode* node = root_;
  while (node) {
    const std::size_t leftCount = CountOf(node->left);
    if (index < leftCount) {
      node = node->left;
    } else if (index == leftCount) {
      return node;
    } else {
      index -= leftCount + 1;
      node = node->right;
    }
  }
  return nullptr;
}

std::size_t RecordTree::IndexOf(const RecordNode* node) const {
  std::size_t index = CountOf(node->left);
  for (; node->parent; node = node->parent) {
    if (node->parent->right == node) index += CountOf(node->parent->left) + 1;
  }
  return index;
}

RecordNode* RecordTree::First() const {
  RecordNode* node = root_;
  while (node && node->left)
    node = node->left;
  return node;
}

RecordNode* RecordTree::Last() const {
  RecordNode* node = root_;
  while (node && node->right)
    node = node->right;
  return node;
}

RecordNode* RecordTree::Next(const RecordNode* node) {
  if (node->right) {
    RecordNode* next = node->right;
    while (next->left)
      next = next->left;
    return next;
  }
  while (node->parent && node->parent->right == node)
    node = node->parent;
  return node->parent;
}

RecordNode* RecordTree::Prior(const RecordNode* node) {
  if (node->left) {
    RecordNode* prior = node->left;
    while (prior->right)
      prior = prior->right;
    return prior;
  }
  while (node->parent && node->parent->left == node)
    node = node->parent;
  return node->parent;
}

RecordNode* RecordTree::Insert(std::size_t index, std::unique_ptr<RecordNode> owned) {
  RecordNode* node = owned.release();
  node->left = node->right = node->parent = nullptr;
  node->count = 1;
  node->priority = NextPriority();
  RecordNode* left = nullptr;
  RecordNode* right = nullptr;
  Split(root_, index, &left, &right);
  root_ = Merge(Merge(left, node), right);
  root_->parent = nullptr;
  return node;
}

void RecordTree::Erase(RecordNode* node) {
  RecordNode* replacement = Merge(node->left, node->right);
  RecordNode* parent = node->parent;
  if (replacement) replacement->parent = parent;
  if (!parent) {
    root_ = replacement;
  } else if (parent->left == node) {
    parent->left = replacement;
  } else {
    parent->right = replacement;
  }
  for (RecordNode* above = parent; above; above = above->parent)
    --above->count;
  delete node;
}

void RecordTree::Clear() {
  // Iterative, so that no tree shape can exhaust the stack.
  std::vector<RecordNode*> pending;
  if (root_) pending.push_back(root_);
  while (!pending.empty()) {
    RecordNode* node = pending.back();
    pending.pop_back();
    if (node->left) pending.push_back(node->left);
    if (node->right) pending.push_back(node->right);
    delete node;
  }
  root_ = nullptr;
}

void RecordTree::Swap(RecordTree& other) noexcept {
  std::swap(root_, other.root_);
  std::swap(random_, other.random_);
}

std::uint32_t RecordTree::NextPriority() {
  // xorshift32: cheap, and balance needs no more than that.
  random_ ^= random_ << 13;
  random_ ^= random_ >> 17;
  random_ ^= random_ << 5;
  return random_;
}

}  // namespace lw::tables::detail
