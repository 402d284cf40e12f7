#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lw::labgen {

/// A small deterministic random generator (xoshiro256**, seeded through SplitMix64). The standard
/// library's distributions differ between implementations, so every draw the generator makes is
/// computed here: the same seed gives the same lab on every compiler and system.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) {
    for (auto& word : state_)
      word = SplitMix(seed);
  }

  std::uint64_t Next() {
    const std::uint64_t result = Rotl(state_[1] * 5, 7) * 9;
    const std::uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = Rotl(state_[3], 45);
    return result;
  }

  /// A whole number in [0, bound); 0 when bound is 0.
  std::uint64_t Below(std::uint64_t bound) {
    if (bound == 0) return 0;
    return Next() % bound;  // the bias is far below anything a lab could show
  }
  /// A whole number in [low, high].
  int Between(int low, int high) {
    return low + static_cast<int>(Below(static_cast<std::uint64_t>(high - low) + 1));
  }
  /// A real number in [0, 1).
  double Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
  bool Chance(double probability) { return Unit() < probability; }

  template <typename T>
  const T& Pick(const std::vector<T>& items) {
    return items[static_cast<std::size_t>(Below(items.size()))];
  }
  template <typename T, std::size_t N>
  const T& Pick(const T (&items)[N]) {
    return items[static_cast<std::size_t>(Below(N))];
  }
  template <typename T>
  void Shuffle(std::vector<T>& items) {
    for (std::size_t i = items.size(); i > 1; --i) {
      std::swap(items[i - 1], items[static_cast<std::size_t>(Below(i))]);
    }
  }

  /// A 32-bit number with nine or ten decimal digits, as the parts of a machine or domain SID.
  std::uint32_t SidPart() { return 1000000000u + static_cast<std::uint32_t>(Below(3200000000u)); }
  /// "{8-4-4-4-12}" in upper case, as the registry writes GUIDs.
  std::string Guid();
  /// Uppercase hexadecimal digits.
  std::string Hex(int digits);

  /// A generator of its own for a part of the lab, so that part does not shift when another
  /// changes.
  Rng Fork(std::uint64_t salt) { return Rng(Next() ^ (salt * 0x9E3779B97F4A7C15ULL)); }

 private:
  static std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
  static std::uint64_t SplitMix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }

  std::uint64_t state_[4];
};

inline std::string Rng::Hex(int digits) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (int i = 0; i < digits; ++i)
    text += kDigits[Below(16)];
  return text;
}

inline std::string Rng::Guid() {
  return "{" + Hex(8) + "-" + Hex(4) + "-" + Hex(4) + "-" + Hex(4) + "-" + Hex(12) + "}";
}

}  // namespace lw::labgen
