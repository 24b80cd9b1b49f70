// Values set into and read out of views cell by cell, storage for a small array outside a work
// array seen through the views the utilities take, and the little-endian images of the values of
// an unformatted record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "util/work_array.h"

namespace kestrun::test_support {

// Sets the values of a view (of a layer row by row, of a grid layer by layer; column fastest)
// from the first.
template <class T, class V>
void set_cells(View<T> view, const std::vector<V>& values) {
  for (std::size_t i = 0; i < values.size(); ++i) view.set(static_cast<std::int64_t>(i + 1), static_cast<T>(values[i]));
}
template <class T, class V>
void set_cells(Grid<T> array, const std::vector<V>& values) {
  set_cells(array.values(), values);
}
template <class T, class V>
void set_cells(Layer<T> layer, const std::vector<V>& values) {
  set_cells(layer.values(), values);
}
inline void set_cells(RealView view, const std::vector<float>& values) { set_cells<float, float>(view, values); }

// Every value of a view, in cell order.
template <class T>
std::vector<T> cell_values(const View<T>& view) {
  std::vector<T> out;
  for (std::int64_t i = 1; i <= view.size(); ++i) out.push_back(view(i));
  return out;
}
template <class T>
std::vector<T> cell_values(const Grid<T>& array) {
  return cell_values(array.values());
}
template <class T>
std::vector<T> cell_values(const Layer<T>& layer) {
  return cell_values(layer.values());
}

// n elements of 32 bits, each set to the bits `fill`. The storage comes from the C allocator, as
// the work array's does, so that reals or integers live in it as a view takes them; the values
// are read back as bytes.
class Storage {
 public:
  explicit Storage(std::size_t n = 0, std::uint32_t fill = 0)
      : n_(n), bytes_(static_cast<std::byte*>(std::calloc(n > 0 ? n : 1, 4))) {
    if (!bytes_) throw std::bad_alloc();
    for (std::size_t i = 0; i < n; ++i) std::memcpy(bytes_.get() + 4 * i, &fill, 4);
  }

  RealView reals() { return RealView(bytes_.get(), static_cast<std::int64_t>(n_)); }
  IntView ints() { return IntView(bytes_.get(), static_cast<std::int64_t>(n_)); }

  std::vector<float> real_values() const { return copy<float>(); }
  std::vector<std::int32_t> int_values() const { return copy<std::int32_t>(); }
  // The bits of every element.
  std::vector<std::uint32_t> words() const { return copy<std::uint32_t>(); }

 private:
  template <class T>
  std::vector<T> copy() const {
    std::vector<T> v(n_);
    if (n_ > 0) std::memcpy(v.data(), bytes_.get(), 4 * n_);
    return v;
  }
  struct Free {
    void operator()(std::byte* p) const { std::free(p); }
  };
  std::size_t n_;
  std::unique_ptr<std::byte, Free> bytes_;
};

// Little-endian images of the values of an unformatted record.
inline std::string le32(std::uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}
inline std::string le32(std::int32_t v) { return le32(static_cast<std::uint32_t>(v)); }
inline std::string le32(float v) {
  std::uint32_t bits;
  std::memcpy(&bits, &v, 4);
  return le32(bits);
}
inline std::string byte(unsigned v) { return std::string(1, static_cast<char>(v)); }

}  // namespace kestrun::test_support
