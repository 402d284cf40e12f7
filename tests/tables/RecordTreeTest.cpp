#include "tables/RecordTree.h"

#include <gtest/gtest.h>

#include <random>

namespace lw::tables::detail {
namespace {

// Random inserts and erases checked against a plain vector after every step: positions, the
// n-th record, and walking both ways must agree.
TEST(TableRecordTree, AgreesWithAVectorUnderRandomEdits) {
  RecordTree tree;
  std::vector<RecordNode*> model;
  std::mt19937 random(12345);
  std::uint64_t serial = 0;
  for (int step = 0; step < 4000; ++step) {
    const bool insert = model.empty() || random() % 3 != 0;
    if (insert) {
      const std::size_t index = random() % (model.size() + 1);
      auto node = std::make_unique<RecordNode>();
      node->serial = ++serial;
      model.insert(model.begin() + static_cast<std::ptrdiff_t>(index),
                   tree.Insert(index, std::move(node)));
    } else {
      const std::size_t index = random() % model.size();
      tree.Erase(model[index]);
      model.erase(model.begin() + static_cast<std::ptrdiff_t>(index));
    }
    ASSERT_EQ(tree.Size(), model.size());
    if (step % 97 != 0) continue;  // full walks now and then keep the test quick
    const RecordNode* node = tree.First();
    for (std::size_t i = 0; i < model.size(); ++i) {
      ASSERT_EQ(node, model[i]);
      ASSERT_EQ(tree.At(i), model[i]);
      ASSERT_EQ(tree.IndexOf(model[i]), i);
      node = RecordTree::Next(node);
    }
    ASSERT_EQ(node, nullptr);
    node = tree.Last();
    for (std::size_t i = model.size(); i-- > 0;) {
      ASSERT_EQ(node, model[i]);
      node = RecordTree::Prior(node);
    }
    ASSERT_EQ(node, nullptr);
  }
}

}  // namespace
}  // namespace lw::tables::detail
