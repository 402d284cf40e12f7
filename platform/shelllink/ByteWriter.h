#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace lw::platform::shelllink {

/// Appends little-endian integers and raw bytes to a buffer, and patches a 32-bit value written
/// earlier (a size or offset known only once what follows it is written).
class ByteWriter {
 public:
  void U16(std::uint16_t value) { Append(value, 2); }
  void U32(std::uint32_t value) { Append(value, 4); }
  void U64(std::uint64_t value) { Append(value, 8); }
  void Bytes(std::span<const std::uint8_t> bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  }
  void Zeros(std::size_t count) { bytes_.insert(bytes_.end(), count, 0); }

  void PatchU32(std::size_t offset, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) {
      bytes_[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
  }

  std::size_t size() const { return bytes_.size(); }
  std::vector<std::uint8_t>& bytes() { return bytes_; }

 private:
  void Append(std::uint64_t value, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      bytes_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
  }

  std::vector<std::uint8_t> bytes_;
};

}  // namespace lw::platform::shelllink
