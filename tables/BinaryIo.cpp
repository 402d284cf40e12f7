#include "tables/BinaryIo.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <istream>
#include <ostream>

#include "tables/TableTypes.h"

namespace lw::tables::detail {
namespace {

constexpr std::size_t kBufferSize = 64 * 1024;

constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int bit = 0; bit < 8; ++bit)
      c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}

constexpr auto kCrcTable = MakeCrcTable();

template <typename T>
void PutLittleEndian(std::string* buffer, T value) {
  for (std::size_t i = 0; i < sizeof(T); ++i) {
    buffer->push_back(static_cast<char>(static_cast<std::uint8_t>(value >> (8 * i))));
  }
}

template <typename T>
T GetLittleEndian(const unsigned char* bytes) {
  T value = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i)
    value |= static_cast<T>(T{bytes[i]} << (8 * i));
  return value;
}

}  // namespace

void Crc32::Update(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  std::uint32_t c = state_;
  for (std::size_t i = 0; i < size; ++i)
    c = kCrcTable[(c ^ bytes[i]) & 0xFFu] ^ (c >> 8);
  state_ = c;
}

// ---- StreamWriter ----

StreamWriter::StreamWriter(std::ostream& out, std::string name)
    : out_(out), name_(std::move(name)) {
  buffer_.reserve(kBufferSize + 64);
}

void StreamWriter::U8(std::uint8_t value) {
  buffer_.push_back(static_cast<char>(value));
}
void StreamWriter::U16(std::uint16_t value) {
  PutLittleEndian(&buffer_, value);
}
void StreamWriter::U32(std::uint32_t value) {
  PutLittleEndian(&buffer_, value);
  if (buffer_.size() >= kBufferSize) Drain();
}
void StreamWriter::I32(std::int32_t value) {
  U32(static_cast<std::uint32_t>(value));
}
void StreamWriter::I64(std::int64_t value) {
  PutLittleEndian(&buffer_, static_cast<std::uint64_t>(value));
  if (buffer_.size() >= kBufferSize) Drain();
}
void StreamWriter::F64(double value) {
  I64(std::bit_cast<std::int64_t>(value));
}

void StreamWriter::Bytes(std::string_view bytes) {
  buffer_.append(bytes);
  if (buffer_.size() >= kBufferSize) Drain();
}

void StreamWriter::Drain() {
  crc_.Update(buffer_.data(), buffer_.size());
  out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
  buffer_.clear();
  if (!out_) throw TableStreamError("cannot write " + name_ + ": write error");
}

void StreamWriter::Finish() {
  Drain();
  const std::uint32_t crc = crc_.Value();
  PutLittleEndian(&buffer_, crc);
  out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
  buffer_.clear();
  out_.flush();
  if (!out_) throw TableStreamError("cannot write " + name_ + ": write error");
}

// ---- StreamReader ----

StreamReader::StreamReader(std::istream& in, std::string name) : in_(in), name_(std::move(name)) {
  const std::istream::pos_type start = in_.tellg();
  if (start == std::istream::pos_type(-1)) return;
  if (in_.seekg(0, std::ios::end)) {
    const std::istream::pos_type end = in_.tellg();
    if (end != std::istream::pos_type(-1) && end >= start) {
      size_ = static_cast<std::uint64_t>(end - start);
    }
  }
  in_.clear(in_.rdstate() & std::ios::badbit);
  in_.seekg(start);
}

void StreamReader::ExpectRoomFor(std::uint64_t count, std::uint64_t itemSize) {
  if (!size_ || count == 0 || itemSize == 0) return;
  const std::uint64_t left = *size_ - std::min(consumed_, *size_);
  if (count > left / itemSize) Truncated();
}

// Reads exactly what is asked and no more, so that a table embedded in a longer stream leaves
// the stream at its end; the stream's own buffer keeps this cheap.
std::size_t StreamReader::ReadUpTo(void* data, std::size_t size) {
  if (size == 0) return 0;
  in_.read(static_cast<char*>(data), static_cast<std::streamsize>(size));
  if (in_.bad()) throw TableStreamError(name_ + " cannot be read: read error");
  const auto done = static_cast<std::size_t>(in_.gcount());
  crc_.Update(data, done);
  consumed_ += done;
  return done;
}

void StreamReader::Read(void* data, std::size_t size) {
  if (ReadUpTo(data, size) != size) Truncated();
}

std::uint8_t StreamReader::U8() {
  unsigned char byte = 0;
  Read(&byte, 1);
  return byte;
}

std::uint16_t StreamReader::U16() {
  unsigned char bytes[2];
  Read(bytes, sizeof bytes);
  return GetLittleEndian<std::uint16_t>(bytes);
}

std::uint32_t StreamReader::U32() {
  unsigned char bytes[4];
  Read(bytes, sizeof bytes);
  return GetLittleEndian<std::uint32_t>(bytes);
}

std::int32_t StreamReader::I32() {
  return static_cast<std::int32_t>(U32());
}

std::int64_t StreamReader::I64() {
  unsigned char bytes[8];
  Read(bytes, sizeof bytes);
  return static_cast<std::int64_t>(GetLittleEndian<std::uint64_t>(bytes));
}

double StreamReader::F64() {
  return std::bit_cast<double>(I64());
}

std::string StreamReader::Text(std::size_t size) {
  // Grows with the data actually present, so a damaged length cannot demand gigabytes even
  // when the stream's size is unknown.
  ExpectRoomFor(size, 1);
  std::string text;
  while (text.size() < size) {
    const std::size_t chunk = std::min(size - text.size(), kBufferSize);
    const std::size_t old = text.size();
    text.resize(old + chunk);
    Read(text.data() + old, chunk);
  }
  return text;
}

bool StreamReader::AtEnd() {
  return in_.peek() == std::char_traits<char>::eof() && !in_.bad();
}

void StreamReader::Truncated() const {
  throw TableStreamError(name_ + " is truncated");
}

void StreamReader::Corrupt(const std::string& problem) const {
  throw TableStreamError(name_ + " is corrupt: " + problem);
}

}  // namespace lw::tables::detail
