/*
 * Turns the catalog's weights into concrete releases. BuildOsDeck shares `count` ordinary machines
 * out by largest remainder, moves one machine into each family still left empty, expands the
 * counts into a list of pointers into the vector OsReleases returns, and shuffles that list.
 * PickControllerRelease draws a single release by walking the cumulative controller weights.
 */
#include "platform/lab/generator/OsDeck.h"

#include <algorithm>

namespace lw::labgen {

std::vector<const OsRelease*> BuildOsDeck(Rng& rng, int count) {
  const auto& releases = OsReleases();
  const std::size_t n = releases.size();
  int totalWeight = 0;
  for (const auto& os : releases)
    totalWeight += os.weight;

  std::vector<int> counts(n, 0);
  std::vector<std::pair<long, std::size_t>> remainders;  // (remainder, index)
  int assigned = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const long share = static_cast<long>(releases[i].weight) * count;
    // Example: weights 3, 2, 1 (total 6) and count 4 give shares 12, 8, 4, floors 2, 1, 0 and
    // remainders 0, 2, 4. One machine is still unassigned, and the remainder 4 gives it to the
    // third release, for 2, 1, 1.
    counts[i] = static_cast<int>(share / totalWeight);
    assigned += counts[i];
    remainders.emplace_back(share % totalWeight, i);
  }
  // Largest remainder first; ties go to the earlier release so the order is fixed.
  std::stable_sort(remainders.begin(), remainders.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  for (std::size_t k = 0; assigned < count; ++k, ++assigned)
    ++counts[remainders[k % n].second];

  if (count >= kFamilyCount) {
    for (int family = 0; family < kFamilyCount; ++family) {
      bool present = false;
      std::size_t first = n;
      for (std::size_t i = 0; i < n; ++i) {
        if (static_cast<int>(FamilyOf(releases[i])) != family) continue;
        if (first == n) first = i;
        present = present || counts[i] > 0;
      }
      if (present || first == n) continue;
      // Take the machine from the most common release.
      const auto largest = std::max_element(counts.begin(), counts.end()) - counts.begin();
      --counts[static_cast<std::size_t>(largest)];
      ++counts[first];
    }
  }

  std::vector<const OsRelease*> deck;
  deck.reserve(static_cast<std::size_t>(count));
  for (std::size_t i = 0; i < n; ++i)
    deck.insert(deck.end(), counts[i], &releases[i]);
  rng.Shuffle(deck);
  return deck;
}

const OsRelease& PickControllerRelease(Rng& rng) {
  const auto& releases = OsReleases();
  int total = 0;
  for (const auto& os : releases)
    total += os.controllerWeight;
  // The draw lies in [0, total), so subtracting the weights in order lands in a release with
  // probability weight/total.
  int draw = static_cast<int>(rng.Below(static_cast<std::uint64_t>(total)));
  for (const auto& os : releases) {
    if (draw < os.controllerWeight) return os;
    draw -= os.controllerWeight;
  }
  return releases.back();
}

}  // namespace lw::labgen
