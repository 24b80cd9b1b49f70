// Items of one formatted or unformatted statement.
//
// An item names storage of one of the system's types. It may stand for a run of `count`
// consecutive values of that type (a row of a layer, the 32 words of the title), which the
// statement takes one value at a time. Values are always copied in and out with memcpy, so an
// item may point into the work array whatever type its elements were last written as.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kestrun {

enum class ItemKind : std::uint8_t {
  Int32,   // 32-bit integer
  Real32,  // 32-bit real
  Real64,  // 64-bit real
  Chars,   // `length` characters
};

struct Item {
  ItemKind kind;
  void* data;          // the first value
  std::int32_t count;  // number of consecutive values (1 for a scalar)
  std::int32_t length; // characters per value for Chars; bytes per value otherwise

  // Bytes occupied by one value.
  std::size_t value_size() const { return static_cast<std::size_t>(length); }
};

// Scalars. The const overloads serve output statements, which only read the item; they may be
// given temporaries, which live until the end of the statement's full expression.
inline Item item(const std::int32_t& v) { return {ItemKind::Int32, const_cast<std::int32_t*>(&v), 1, 4}; }
inline Item item(const float& v) { return {ItemKind::Real32, const_cast<float*>(&v), 1, 4}; }
inline Item item(const double& v) { return {ItemKind::Real64, const_cast<double*>(&v), 1, 8}; }

// A run of values in raw storage (for example a slice of the work array).
inline Item int32_run(void* first, std::int32_t count) { return {ItemKind::Int32, first, count, 4}; }
inline Item real32_run(void* first, std::int32_t count) { return {ItemKind::Real32, first, count, 4}; }
inline Item real64_run(void* first, std::int32_t count) { return {ItemKind::Real64, first, count, 8}; }
inline Item int32_run(const void* first, std::int32_t count) { return int32_run(const_cast<void*>(first), count); }
inline Item real32_run(const void* first, std::int32_t count) { return real32_run(const_cast<void*>(first), count); }
inline Item real64_run(const void* first, std::int32_t count) { return real64_run(const_cast<void*>(first), count); }

// `count` character values of `length` characters each, one after another (a label of four
// words is chars(p, 4, 4); a 20-character format text is chars(p, 20)).
inline Item chars(char* first, std::int32_t length, std::int32_t count = 1) {
  return {ItemKind::Chars, first, count, length};
}
inline Item chars(const char* first, std::int32_t length, std::int32_t count = 1) {
  return chars(const_cast<char*>(first), length, count);
}

}  // namespace kestrun
