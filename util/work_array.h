// The work array X and typed views into it.
//
// X is a run of 32-bit elements numbered from 1. Every array of a run is a contiguous run of
// elements at the start index its allocate routine computed: a 32-bit real or integer array takes
// one element per value, a 64-bit real array (the heads, always the first array) two. Each array
// holds one kind of value for the whole run, and a view reads and writes it as values of that
// kind.
//
// Views are handles, a typed pointer and a count. Because a view stores values of its own kind,
// never bytes, a store through it cannot change a handle (a pointer or a count). Routines take
// views, and the structs that group them, by value; a cell loop works on copies of its views in
// locals, which the compiler keeps in registers (a layer or grid view, three or four words,
// arrives in argument memory, and a view read from there is read again at every cell).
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
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "io/item.h"

namespace kestrun {

[[noreturn]] inline void work_array_alignment_fault(std::int64_t count) {
  std::fprintf(stderr, "internal error: array of %lld values at an address not aligned for its values\n",
               static_cast<long long>(count));
  std::abort();
}

[[noreturn]] inline void work_array_range_fault(std::int64_t start, std::int64_t count, std::int64_t size) {
  std::fprintf(stderr, "internal error: array of %lld values at %lld outside storage of %lld\n",
               static_cast<long long>(count), static_cast<long long>(start), static_cast<long long>(size));
  std::abort();
}

template <class T>
class View {
 public:
  // A value of the view as the target of an assignment.
  class Ref {
   public:
    explicit Ref(T* p) : p_(p) {}
    operator T() const { return *p_; }
    Ref& operator=(T v) {
      *p_ = v;
      return *this;
    }
    Ref& operator=(const Ref& other) { return *this = static_cast<T>(other); }

   private:
    T* p_;
  };

  View() = default;
  // `count` values of T starting at `first`: storage of at least count * sizeof(T) bytes, aligned
  // for T, in which values of T live (the work array's storage, or an array of T).
  View(void* first, std::int64_t count) : base_(static_cast<T*>(first)), n_(count) {
    if (reinterpret_cast<std::uintptr_t>(first) % alignof(T) != 0) work_array_alignment_fault(count);
  }

  std::int64_t size() const { return n_; }

  T operator()(std::int64_t i) const { return *at(i); }
  Ref operator()(std::int64_t i) { return Ref(at(i)); }
  void set(std::int64_t i, T v) { *at(i) = v; }

  // Values first .. first + count - 1 as a view of their own.
  View sub(std::int64_t first, std::int64_t count) const {
    if (count < 0 || first < 1 || first - 1 + count > n_) work_array_range_fault(first, count, n_);
    return View(base_ + (first - 1), count);
  }
  // Address of value i (1-based), for statement items.
  std::byte* address(std::int64_t i) const { return reinterpret_cast<std::byte*>(at(i)); }
  // The whole view, or `count` values from value `first`, as one statement item.
  Item as_item() const { return run_item(reinterpret_cast<std::byte*>(base_), static_cast<std::int32_t>(n_)); }
  Item as_item(std::int64_t first, std::int64_t count) const {
    return run_item(reinterpret_cast<std::byte*>(sub(first, count).base_), static_cast<std::int32_t>(count));
  }
  void fill(T v) {
    T* p = base_;
    for (std::int64_t i = 0; i < n_; ++i) p[i] = v;
  }

 private:
  T* at(std::int64_t i) const {
    assert(i >= 1 && i <= n_);
    return base_ + (i - 1);
  }
  static Item run_item(std::byte* p, std::int32_t count) {
    if constexpr (std::is_same_v<T, float>) return real32_run(p, count);
    else if constexpr (std::is_same_v<T, double>) return real64_run(p, count);
    else return int32_run(p, count);
  }
  T* base_ = nullptr;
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

// The work array: XSIZE elements of 32 bits, zero when the run starts. Its storage comes from the
// C allocator, zeroed, so that values of any of the three kinds live in it as the views take them;
// every array keeps one kind of value for the whole run.
class WorkArray {
 public:
  explicit WorkArray(std::int32_t xsize)
      : size_(xsize > 0 ? xsize : 0), words_(static_cast<std::byte*>(std::calloc(size_ > 0 ? size_ : 1, 4))) {
    if (!words_) throw std::bad_alloc();
  }
  std::int32_t size() const { return size_; }

  // `count` values starting at element `start` (1-based); a 64-bit value takes two elements.
  RealView reals(std::int64_t start, std::int64_t count) { return View<float>(span(start, count), count); }
  IntView ints(std::int64_t start, std::int64_t count) { return View<std::int32_t>(span(start, count), count); }
  DoubleView doubles(std::int64_t start, std::int64_t count) {
    return View<double>(span(start, 2 * count), count);
  }

 private:
  struct Free {
    void operator()(std::byte* p) const { std::free(p); }
  };
  void* span(std::int64_t start, std::int64_t elements) {
    if (elements < 0 || start < 1 || start - 1 + elements > size_) work_array_range_fault(start, elements, size_);
    return words_.get() + 4 * (start - 1);
  }
  std::int32_t size_;
  std::unique_ptr<std::byte, Free> words_;
};

}  // namespace kestrun
