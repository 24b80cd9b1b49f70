// The work array X and typed views into it.
//
// X is a run of 32-bit elements numbered from 1. Every array of a run is a contiguous run of
// elements at the start index its allocate routine computed: a 32-bit real or integer array takes
// one element per value, a 64-bit real array two. A view reads and writes its values through
// memcpy, so the same elements may be seen as reals or integers without aliasing trouble, and a
// 64-bit value may start at any element.
//
// Views are handles, a pointer and a count: routines take them, and the structs that group them, by
// value. A handle held in a routine's own parameter or local cannot be reached by the stores it
// makes through it, so the compiler keeps its pointer in a register across a loop; a handle reached
// through a reference must be reloaded after every store, which costs several times the arithmetic
// of a cell loop.
//
// A view is created only for a range that lies inside its storage (checked always); element
// access is 1-based and checked in debug builds.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <vector>

#include "io/item.h"

namespace kestrun {

[[noreturn]] inline void work_array_range_fault(std::int64_t start, std::int64_t count, std::int64_t size) {
  std::fprintf(stderr, "internal error: array of %lld values at %lld outside storage of %lld\n",
               static_cast<long long>(count), static_cast<long long>(start), static_cast<long long>(size));
  std::abort();
}

template <class T>
class View {
 public:
  class Ref {
   public:
    Ref(std::byte* p) : p_(p) {}
    operator T() const { T v; std::memcpy(&v, p_, sizeof(T)); return v; }
    Ref& operator=(T v) { std::memcpy(p_, &v, sizeof(T)); return *this; }
    Ref& operator=(const Ref& other) { return *this = static_cast<T>(other); }
   private:
    std::byte* p_;
  };

  View() = default;
  // `count` values of T starting at `first` (raw storage of at least count * sizeof(T) bytes).
  View(void* first, std::int64_t count) : base_(static_cast<std::byte*>(first)), n_(count) {}

  std::int64_t size() const { return n_; }

  T operator()(std::int64_t i) const {
    T v;
    std::memcpy(&v, at(i), sizeof(T));
    return v;
  }
  Ref operator()(std::int64_t i) { return Ref(at(i)); }
  void set(std::int64_t i, T v) { std::memcpy(at(i), &v, sizeof(T)); }

  // Values first .. first + count - 1 as a view of their own.
  View sub(std::int64_t first, std::int64_t count) const {
    if (count < 0 || first < 1 || first - 1 + count > n_) work_array_range_fault(first, count, n_);
    return View(base_ + (first - 1) * static_cast<std::int64_t>(sizeof(T)), count);
  }
  // Address of value i (1-based), for statement items.
  std::byte* address(std::int64_t i) const { return at(i); }
  // The whole view, or `count` values from value `first`, as one statement item.
  Item as_item() const { return run_item(base_, static_cast<std::int32_t>(n_)); }
  Item as_item(std::int64_t first, std::int64_t count) const {
    return run_item(sub(first, count).base_, static_cast<std::int32_t>(count));
  }
  void fill(T v) { for (std::int64_t i = 1; i <= n_; ++i) set(i, v); }

 private:
  std::byte* at(std::int64_t i) const {
    assert(i >= 1 && i <= n_);
    return base_ + (i - 1) * static_cast<std::int64_t>(sizeof(T));
  }
  static Item run_item(std::byte* p, std::int32_t count) {
    if constexpr (std::is_same_v<T, float>) return real32_run(p, count);
    else if constexpr (std::is_same_v<T, double>) return real64_run(p, count);
    else return int32_run(p, count);
  }
  std::byte* base_ = nullptr;
  std::int64_t n_ = 0;
};

using RealView = View<float>;
using IntView = View<std::int32_t>;
using DoubleView = View<double>;

// The grid dimensions, which travel together through most routines.
struct Dims {
  std::int32_t NCOLS = 0;
  std::int32_t NROWS = 0;
  std::int32_t NLAYERS = 0;
};

// One layer of a grid, NCOLS x NROWS values in cell order (column fastest): A(J, I).
template <class T>
class Layer {
 public:
  Layer() = default;
  Layer(View<T> values, std::int32_t ncols) : v_(values), ncols_(ncols) {}
  std::int64_t index(std::int32_t j, std::int32_t i) const {
    return (static_cast<std::int64_t>(i) - 1) * ncols_ + j;
  }
  T operator()(std::int32_t j, std::int32_t i) const { return v_(index(j, i)); }
  typename View<T>::Ref operator()(std::int32_t j, std::int32_t i) { return v_(index(j, i)); }
  // Row i as a view of NCOLS values.
  View<T> row(std::int32_t i) const { return v_.sub(index(1, i), ncols_); }
  const View<T>& values() const { return v_; }
  View<T>& values() { return v_; }

 private:
  View<T> v_;
  std::int32_t ncols_ = 0;
};

// A 3-D array in cell order (column fastest, then row, then layer): A(J, I, K).
template <class T>
class Grid {
 public:
  Grid() = default;
  Grid(View<T> values, std::int32_t ncols, std::int32_t nrows)
      : v_(values), ncols_(ncols), nrows_(nrows) {}
  std::int64_t index(std::int32_t j, std::int32_t i, std::int32_t k) const {
    return (static_cast<std::int64_t>(k) - 1) * ncols_ * nrows_ + (static_cast<std::int64_t>(i) - 1) * ncols_ + j;
  }
  T operator()(std::int32_t j, std::int32_t i, std::int32_t k) const { return v_(index(j, i, k)); }
  typename View<T>::Ref operator()(std::int32_t j, std::int32_t i, std::int32_t k) { return v_(index(j, i, k)); }
  // Layer k as a view of NCOLS * NROWS values.
  View<T> layer(std::int32_t k) const {
    std::int64_t per = static_cast<std::int64_t>(ncols_) * nrows_;
    return v_.sub((static_cast<std::int64_t>(k) - 1) * per + 1, per);
  }
  // Layer k as a layer view.
  Layer<T> plane(std::int32_t k) const { return Layer<T>(layer(k), ncols_); }
  void fill(T v) { v_.fill(v); }
  const View<T>& values() const { return v_; }
  View<T>& values() { return v_; }

 private:
  View<T> v_;
  std::int32_t ncols_ = 0;
  std::int32_t nrows_ = 0;
};

// The work array: XSIZE elements of 32 bits, zero when the run starts.
class WorkArray {
 public:
  explicit WorkArray(std::int32_t xsize) : words_(xsize > 0 ? static_cast<std::size_t>(xsize) : 0, 0u) {}
  std::int32_t size() const { return static_cast<std::int32_t>(words_.size()); }

  // `count` values starting at element `start` (1-based); a 64-bit value takes two elements.
  RealView reals(std::int64_t start, std::int64_t count) { return View<float>(span(start, count), count); }
  IntView ints(std::int64_t start, std::int64_t count) { return View<std::int32_t>(span(start, count), count); }
  DoubleView doubles(std::int64_t start, std::int64_t count) {
    return View<double>(span(start, 2 * count), count);
  }

 private:
  void* span(std::int64_t start, std::int64_t elements) {
    if (elements < 0 || start < 1 || start - 1 + elements > static_cast<std::int64_t>(words_.size()))
      work_array_range_fault(start, elements, static_cast<std::int64_t>(words_.size()));
    return words_.data() + (start - 1);
  }
  std::vector<std::uint32_t> words_;
};

}  // namespace kestrun
