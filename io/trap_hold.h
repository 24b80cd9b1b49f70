// Holds the floating-point traps for the length of a scope.
//
// Inside the run the traps for division by zero, invalid operation and overflow are on, so that
// such a fault ends the run with its report. A few places must get the IEEE result instead and
// decide themselves: the editing of a value (it has error numbers of its own) and the first step
// length of a stress period. On this platform the hold masks the exceptions in the x87 control
// word and in MXCSR and, at its end, clears the flags raised inside it before the masks come back,
// so that nothing raised while held can trap later. Where no trap is on it does nothing.
#pragma once

#include <cfenv>
#include <cstdint>

namespace kestrun {

class TrapHold {
 public:
#if defined(__x86_64__)
  TrapHold() {
    __asm__ volatile("fnstcw %0" : "=m"(x87_control_));
    __asm__ volatile("stmxcsr %0" : "=m"(sse_control_));
    held_ = (x87_control_ & kX87Masks) != kX87Masks || (sse_control_ & kSseMasks) != kSseMasks;
    if (!held_) return;
    std::uint16_t x87 = x87_control_ | kX87Masks;
    std::uint32_t sse = sse_control_ | kSseMasks;
    __asm__ volatile("fldcw %0" : : "m"(x87) : "memory");
    __asm__ volatile("ldmxcsr %0" : : "m"(sse) : "memory");
  }
  ~TrapHold() {
    if (!held_) return;
    std::uint32_t sse = sse_control_ & ~kSseFlags;
    __asm__ volatile("fnclex" : : : "memory");
    __asm__ volatile("ldmxcsr %0" : : "m"(sse) : "memory");
    __asm__ volatile("fldcw %0" : : "m"(x87_control_) : "memory");
  }
#else
  TrapHold() { std::feholdexcept(&saved_); }
  ~TrapHold() { std::fesetenv(&saved_); }
#endif
  TrapHold(const TrapHold&) = delete;
  TrapHold& operator=(const TrapHold&) = delete;

 private:
#if defined(__x86_64__)
  static constexpr std::uint16_t kX87Masks = 0x3f;     // the six exception masks of the control word
  static constexpr std::uint32_t kSseMasks = 0x1f80;   // the six exception masks of MXCSR
  static constexpr std::uint32_t kSseFlags = 0x3f;     // the six exception flags of MXCSR
  std::uint16_t x87_control_ = 0;
  std::uint32_t sse_control_ = 0;
  bool held_ = false;
#else
  std::fenv_t saved_;
#endif
};

}  // namespace kestrun
