#include "discovery/loaders/TreeLoaderControl.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <thread>
#include <utility>
#include <vector>

#include "discovery/tree/TreeBuilder.h"

namespace lw::discovery {
namespace {

/// A batch of changed records reaches the tree in tasks of at most this many records, so that the
/// owner's thread gets a turn between them however large the batch.
constexpr std::size_t kRecordsPerTask = 8;

}  // namespace

/// The control's state. Loaders reach it through a channel holding it weakly: a report posted
/// after the control has gone does nothing.
struct TreeLoaderControl::Impl : std::enable_shared_from_this<TreeLoaderControl::Impl> {
  class Channel;
  struct Entry {
    std::uint64_t id = 0;
    std::shared_ptr<Channel> channel;
    std::unique_ptr<TBaseDataSetThread> loader;
  };

  Impl(MachineTable& t, MachineTree& tr, const FilterConditions& f, PostToOwner p,
       TreeLoaderView& v)
      : table(t), tree(tr), filter(f), post(std::move(p)), view(v) {}

  bool IsRunning(std::uint64_t id) const { return running && running->id == id; }
  void RecordsChanged(std::span<const std::int32_t> ids);
  void Ended(std::uint64_t id, const LoaderSummary& summary);
  void Rebuild();
  /// Builds the tree of the table on a thread of its own; Built takes it on the owner thread.
  void BuildApart(std::uint64_t id, const LoaderSummary& summary);
  void Built(std::uint64_t id, const LoaderSummary& summary, std::uint64_t revision,
             MachineTree& fresh);
  /// The running loader is done: the last call for it.
  void Finish(const LoaderSummary& summary);
  /// Hands a tree no longer shown to a thread that frees it.
  void Drop(std::shared_ptr<MachineTree> spent);
  void JoinApart() {
    if (apart.joinable()) apart.join();
  }

  MachineTable& table;
  MachineTree& tree;
  const FilterConditions& filter;
  PostToOwner post;
  TreeLoaderView& view;
  std::optional<Entry> running;
  std::vector<Entry> abandoned;
  std::uint64_t nextId = 1;
  /// Builds a tree apart from the shown one, or frees one that is no longer shown.
  std::thread apart;
};

/// One loader's way to the owner thread: each report is one posted task. Progress and status
/// are dropped once the loader is abandoned; the records it changed are always applied, since
/// they describe the table as it is.
class TreeLoaderControl::Impl::Channel : public LoaderReports {
 public:
  Channel(std::weak_ptr<Impl> impl, std::uint64_t id, PostToOwner post)
      : impl_(std::move(impl)), id_(id), post_(std::move(post)) {}

  void Abandon() { abandoned_ = true; }

  void Progress(int percent) override {
    Show([percent](Impl& control) { control.view.LoaderProgress(percent); });
  }
  void NetworkStatus(std::string_view provider) override {
    Show([text = NetworkStatusText(provider)](Impl& control) { control.view.LoaderStatus(text); });
  }
  void MachineStage(LoaderStage stage, std::string_view text) override {
    Show([text = MachineStageStatus(stage, text)](Impl& control) {
      control.view.LoaderStatus(text);
    });
  }
  void RecordsChanged(std::vector<std::int32_t> ids) override {
    const auto all = std::make_shared<const std::vector<std::int32_t>>(std::move(ids));
    for (std::size_t first = 0; first < all->size(); first += kRecordsPerTask) {
      const std::size_t count = std::min(kRecordsPerTask, all->size() - first);
      post_([impl = impl_, all, first, count] {
        if (const std::shared_ptr<Impl> control = impl.lock())
          control->RecordsChanged(std::span(*all).subspan(first, count));
      });
    }
  }
  void Finished(const LoaderSummary& summary) override {
    post_([impl = impl_, id = id_, summary] {
      if (const std::shared_ptr<Impl> control = impl.lock()) control->Ended(id, summary);
    });
  }

 private:
  template <typename Report>
  void Show(Report report) {
    if (abandoned_) return;
    post_([impl = impl_, id = id_, report = std::move(report)] {
      const std::shared_ptr<Impl> control = impl.lock();
      if (control && control->IsRunning(id)) report(*control);
    });
  }

  const std::weak_ptr<Impl> impl_;
  const std::uint64_t id_;
  const PostToOwner post_;
  std::atomic<bool> abandoned_{false};
};

void TreeLoaderControl::Impl::RecordsChanged(std::span<const std::int32_t> ids) {
  UpdateTree(table, tree, filter, ids);
  view.TreeChanged();
}

void TreeLoaderControl::Impl::Rebuild() {
  BuildTree(table, tree, filter);
  view.TreeChanged();
}

void TreeLoaderControl::Impl::BuildApart(std::uint64_t id, const LoaderSummary& summary) {
  JoinApart();
  apart = std::thread([weak = weak_from_this(), post = post, &source = table, filter = filter,
                       order = tree.Order(), revision = tree.Revision(), id, summary] {
    // Shared only to travel in a copyable task.
    auto fresh = std::make_shared<MachineTree>();
    fresh->SetOrder(order);
    const bool whole = BuildTreeInSlices(source, *fresh, filter);
    post([weak, fresh = std::move(fresh), id, summary,
          revision = whole ? revision : ~revision]() mutable {
      const std::shared_ptr<Impl> control = weak.lock();
      if (!control) return;
      control->Built(id, summary, revision, *fresh);
      control->Drop(std::move(fresh));
    });
  });
}

void TreeLoaderControl::Impl::Drop(std::shared_ptr<MachineTree> spent) {
  // Freeing 100,000 nodes takes the window a turn of its own: a thread does it.
  JoinApart();
  apart = std::thread([spent = std::move(spent)]() mutable { spent.reset(); });
}

void TreeLoaderControl::Impl::Built(std::uint64_t id, const LoaderSummary& summary,
                                    std::uint64_t revision, MachineTree& fresh) {
  if (!IsRunning(id)) return;  // stopped hard meanwhile: the tree was rebuilt then
  if (tree.Revision() != revision) {
    // The tree changed after the build began (a command, a tool), or the table did: built here.
    BuildTree(table, tree, filter);
  } else if (!SameNodes(tree, fresh)) {
    tree.Swap(fresh);
  }
  // Otherwise the batches already gave the tree a rebuild gives: the view keeps it as it is.
  view.TreeChanged();
  Finish(summary);
}

void TreeLoaderControl::Impl::Finish(const LoaderSummary& summary) {
  Entry entry = std::move(*running);
  running.reset();
  view.LoaderEnded(*entry.loader, summary);
}

void TreeLoaderControl::Impl::Ended(std::uint64_t id, const LoaderSummary& summary) {
  if (IsRunning(id)) {
    running->loader->Join();
    // A scan's end rebuilds the tree; the build runs apart, the loader counting as running
    // until the tree is in place.
    if (running->loader->RebuildsTree())
      BuildApart(id, summary);
    else
      Finish(summary);
    return;
  }
  // An abandoned loader has finished its last step: its thread can go now.
  const auto gone = std::find_if(abandoned.begin(), abandoned.end(),
                                 [id](const Entry& entry) { return entry.id == id; });
  if (gone != abandoned.end()) {
    gone->loader->Join();
    abandoned.erase(gone);
  }
}

TreeLoaderControl::TreeLoaderControl(MachineTable& table, MachineTree& tree,
                                     const FilterConditions& filter, PostToOwner post,
                                     TreeLoaderView& view)
    : impl_(std::make_shared<Impl>(table, tree, filter, std::move(post), view)) {}

TreeLoaderControl::~TreeLoaderControl() {
  if (impl_->running) {
    impl_->running->loader->RequestStop();
    impl_->running->loader->Join();
  }
  WaitForAbandonedLoaders();
  impl_->JoinApart();
}

bool TreeLoaderControl::Start(std::unique_ptr<TBaseDataSetThread> loader) {
  if (impl_->running || !loader) return false;
  Impl::Entry entry;
  entry.id = impl_->nextId++;
  entry.channel = std::make_shared<Impl::Channel>(impl_, entry.id, impl_->post);
  entry.loader = std::move(loader);
  impl_->running = std::move(entry);
  impl_->running->loader->Start(impl_->running->channel);
  return true;
}

void TreeLoaderControl::CancelThread(LoaderStop stop) {
  if (!impl_->running) return;
  if (stop == LoaderStop::Normal) {
    impl_->running->loader->RequestStop();
    return;
  }
  Impl::Entry entry = std::move(*impl_->running);
  impl_->running.reset();
  entry.channel->Abandon();
  entry.loader->Abandon();  // from here on the loader writes nothing
  impl_->abandoned.push_back(std::move(entry));
  // The tree shows exactly what the loader wrote before it was abandoned.
  impl_->Rebuild();
  LoaderSummary summary;
  summary.stopped = true;
  summary.abandoned = true;
  impl_->view.LoaderEnded(*impl_->abandoned.back().loader, summary);
}

bool TreeLoaderControl::IsThreadRunning() const {
  return impl_->running.has_value();
}

const TBaseDataSetThread* TreeLoaderControl::RunningLoader() const {
  return impl_->running ? impl_->running->loader.get() : nullptr;
}

std::size_t TreeLoaderControl::AbandonedLoaders() const {
  return impl_->abandoned.size();
}

void TreeLoaderControl::WaitForAbandonedLoaders() {
  for (Impl::Entry& entry : impl_->abandoned)
    entry.loader->Join();
  impl_->abandoned.clear();
}

}  // namespace lw::discovery
