// A slow reference for the output editing of reals, written to be obviously right rather than
// fast: the exact decimal expansion of the binary value (every digit, by big-integer arithmetic),
// rounded to the 16 significant digits of the decimal form (ties to even), then cut, rounded and
// laid out by the editing rules one character at a time in a string. The differential test and
// the benchmark compare the program's fields with it.
#pragma once

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "io/format.h"

namespace kestrun::reference {

// A non-negative number as a digit string: the value is 0.digits times 10 to the x, the first
// digit not zero. Zero has no digits.
struct Decimal {
  std::string digits;
  int x = 0;
};

// An unsigned big integer in limbs of nine decimal digits, least significant first.
class BigDecimal {
 public:
  explicit BigDecimal(std::uint64_t n) {
    do {
      limbs_.push_back(static_cast<std::uint32_t>(n % kBase));
      n /= kBase;
    } while (n != 0);
  }
  void multiply(std::uint32_t factor) {  // factor below 2^32
    std::uint64_t carry = 0;
    for (std::uint32_t& limb : limbs_) {
      std::uint64_t product = static_cast<std::uint64_t>(limb) * factor + carry;
      limb = static_cast<std::uint32_t>(product % kBase);
      carry = product / kBase;
    }
    while (carry != 0) {
      limbs_.push_back(static_cast<std::uint32_t>(carry % kBase));
      carry /= kBase;
    }
  }
  // All digits, most significant first, without leading zeros ("0" for zero).
  std::string text() const {
    std::string out = std::to_string(limbs_.back());
    for (std::size_t i = limbs_.size() - 1; i-- > 0;) {
      std::string part = std::to_string(limbs_[i]);
      out += std::string(9 - part.size(), '0') + part;
    }
    return out;
  }

 private:
  static constexpr std::uint64_t kBase = 1000000000;
  std::vector<std::uint32_t> limbs_;
};

// The exact decimal expansion of a finite non-negative double (a 32-bit value widens exactly).
// The value is m times 2 to the q; for q < 0 it is m times 5 to the -q, over 10 to the -q.
inline Decimal exact_decimal(double magnitude) {
  Decimal out;
  if (magnitude == 0) return out;
  int exponent;
  double fraction = std::frexp(magnitude, &exponent);  // magnitude = fraction * 2^exponent, fraction in [0.5, 1)
  auto m = static_cast<std::uint64_t>(std::ldexp(fraction, 64 - 11));  // 53 bits, exact
  int q = exponent - 53;
  BigDecimal big(m);
  int point = 0;  // digits after the decimal point
  for (; q > 0; q -= std::min(q, 31)) big.multiply(1u << std::min(q, 31));
  for (; q < 0; q += std::min(-q, 13)) {
    std::uint32_t five = 1;
    for (int i = 0; i < std::min(-q, 13); ++i) five *= 5;
    big.multiply(five);
    point += std::min(-q, 13);
  }
  std::string digits = big.text();
  out.x = static_cast<int>(digits.size()) - point;
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  out.digits = digits;
  return out;
}

// Adds one unit in the last place of the digit string; a carry through all nines gives "1" and a
// larger x.
inline void increment(Decimal& d) {
  std::size_t i = d.digits.size();
  while (i > 0 && d.digits[i - 1] == '9') d.digits[--i] = '0';
  if (i == 0) {
    d.digits = "1";
    ++d.x;
  } else {
    ++d.digits[i - 1];
  }
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
}

// The decimal form of output editing: the exact expansion rounded to 16 significant digits, ties
// to even.
inline Decimal decimal_form_of(double magnitude) {
  Decimal d = exact_decimal(magnitude);
  if (d.digits.size() <= 16) return d;
  char first_cut = d.digits[16];
  bool rest_zero = d.digits.find_first_not_of('0', 17) == std::string::npos;
  bool up = first_cut > '5' || (first_cut == '5' && (!rest_zero || (d.digits[15] - '0') % 2 == 1));
  d.digits.resize(16);
  if (up) increment(d);
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  return d;
}

// Cuts the string to `keep` digits and rounds half up on the first digit cut off; keep 0 rounds
// on d1 and keep below 0 leaves no digit. Returns true when a carry made x larger.
inline bool cut_half_up(Decimal& d, long keep) {
  if (keep >= static_cast<long>(d.digits.size())) return false;
  if (keep < 0) {
    d.digits.clear();
    return false;
  }
  bool up = d.digits[static_cast<std::size_t>(keep)] >= '5';
  d.digits.resize(static_cast<std::size_t>(keep));
  int x = d.x;
  if (up) increment(d);
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  return d.x != x;
}

// Digit place j of the string (0 is d1); places outside it are zeros.
inline char place(const Decimal& d, long j) {
  return j >= 0 && j < static_cast<long>(d.digits.size()) ? d.digits[static_cast<std::size_t>(j)] : '0';
}

enum class Form { F, E, D, G };

// One real under Fw.d, Ew.dEe, Dw.d or Gw.dEe with scale factor k and the plus-sign mode: the w
// characters of its field.
inline std::string edit(double value, bool real32, Form form, int w, int d, int e, int k, bool plus) {
  if (w <= 0) return "";
  const std::string stars(static_cast<std::size_t>(w), '*');
  if (!std::isfinite(value)) return stars;
  const long limit = real32 ? 7 : 16;
  const bool negative = std::signbit(value);
  Decimal f = decimal_form_of(std::fabs(value));
  auto right_justified = [&](const std::string& text) {
    return static_cast<int>(text.size()) > w ? stars : std::string(static_cast<std::size_t>(w) - text.size(), ' ') + text;
  };
  auto sign_of = [&](const Decimal& shown) -> std::string {
    if (shown.digits.empty()) return "";
    return negative ? "-" : plus ? "+" : "";
  };
  // The fixed layout: digits before the point (none when x <= 0; "0" when the result has no
  // digit at all), the point, `after` digit places from x on, then `trailing` blanks.
  auto fixed = [&](const Decimal& shown, long after, int trailing) {
    std::string text = sign_of(shown);
    long before = shown.digits.empty() ? 0 : std::max(shown.x, 0);
    for (long j = 0; j < before; ++j) text += place(shown, j);
    if (before == 0 && after == 0) text += '0';
    text += '.';
    long from = shown.digits.empty() ? 0 : shown.x;
    for (long i = 0; i < after; ++i) text += place(shown, from + i);
    return right_justified(text + std::string(static_cast<std::size_t>(trailing), ' '));
  };
  auto exponent_form = [&](char letter, int digits_e) {
    long places = k <= 0 ? static_cast<long>(d) + k : static_cast<long>(d) + 1;
    if (places <= 0 || k > d + 1) return stars;
    Decimal shown = f;
    cut_half_up(shown, std::min(places, limit));
    std::string text = sign_of(shown);
    long before = k > 0 ? k : 0;
    for (long j = 0; j < before; ++j) text += place(shown, j);
    text += '.';
    if (k < 0) text += std::string(static_cast<std::size_t>(-k), '0');
    for (long j = before; j < places; ++j) text += place(shown, j);
    long exponent = shown.digits.empty() ? 0 : static_cast<long>(shown.x) - k;
    std::string magnitude = std::to_string(exponent < 0 ? -exponent : exponent);
    std::string sign = exponent < 0 ? "-" : "+";
    if (static_cast<int>(magnitude.size()) <= digits_e) {
      text += letter + sign + std::string(static_cast<std::size_t>(digits_e) - magnitude.size(), '0') + magnitude;
    } else if (digits_e == 2 && magnitude.size() == 3) {
      text += sign + magnitude;
    } else {
      return stars;
    }
    return right_justified(text);
  };
  switch (form) {
    case Form::F: {
      Decimal shown = f;
      if (!shown.digits.empty()) shown.x += k;
      cut_half_up(shown, std::min(static_cast<long>(shown.x) + d, limit));
      return fixed(shown, d, 0);
    }
    case Form::E: return exponent_form('E', e);
    case Form::D: return exponent_form('D', 2);
    case Form::G: {
      if (f.x < 0 || f.x > d) return exponent_form('E', e);
      Decimal shown = f;
      long after = d - f.x;
      if (cut_half_up(shown, std::min(static_cast<long>(d), limit))) after = std::max(0L, after - 1);
      return fixed(shown, after, e + 2);
    }
  }
  return stars;
}


// One real descriptor with the modes before it, as the program writes it and as the reference
// takes it.
struct Descriptor {
  std::string text;  // the format's contents, for example "1P,G11.4"
  Form form;
  int w, d, e, k;
  bool plus;
};

inline std::string descriptor_text(const Descriptor& r) {
  std::string text = r.plus ? "SP," : "";
  if (r.k != 0) text += std::to_string(r.k) + "P,";
  text += "FEDG"[static_cast<int>(r.form)];
  text += std::to_string(r.w) + "." + std::to_string(r.d);
  if (r.e != 2) text += "E" + std::to_string(r.e);
  return text;
}

// Only E and G take an exponent width; F and D keep the usual 2.
inline Descriptor descriptor(Form form, int w, int d, int e = 2, int k = 0, bool plus = false) {
  Descriptor r{"", form, w, d, form == Form::E || form == Form::G ? e : 2, k, plus};
  r.text = descriptor_text(r);
  return r;
}

// Every real descriptor of the system's own formats, then the other forms a user's format or a
// scale factor can give, and widths at their limits: one column for the shortest result, the
// widest fields, and fields that just hold or just miss the result.
inline std::vector<Descriptor> program_descriptors() {
  std::vector<Descriptor> list;
  for (int d = 1; d <= 4; ++d) list.push_back(descriptor(Form::F, 7, d));
  for (int d = 0; d <= 4; ++d) list.push_back(descriptor(Form::F, 5, d));
  for (auto [w, d] : {std::pair{10, 3}, {13, 6}, {11, 4}, {11, 5}, {12, 5}}) {
    list.push_back(descriptor(Form::G, w, d));
    list.push_back(descriptor(Form::G, w, d, 2, 1));
  }
  for (auto [w, d] : {std::pair{14, 5}, {15, 6}, {15, 7}, {14, 6}}) list.push_back(descriptor(Form::G, w, d));
  list.push_back(descriptor(Form::G, 14, 6, 2, 1));
  list.push_back(descriptor(Form::F, 20, 2));
  list.push_back(descriptor(Form::F, 10, 0));
  list.push_back(descriptor(Form::F, 12, 4));
  list.push_back(descriptor(Form::F, 10, 3, 2, 1));
  list.push_back(descriptor(Form::F, 12, 4, 2, -2));
  list.push_back(descriptor(Form::F, 12, 4, 2, 3));
  list.push_back(descriptor(Form::E, 12, 4));
  list.push_back(descriptor(Form::E, 15, 5));
  list.push_back(descriptor(Form::E, 12, 4, 2, 1));
  list.push_back(descriptor(Form::E, 12, 4, 2, -1));
  list.push_back(descriptor(Form::E, 14, 5, 2, 2));
  list.push_back(descriptor(Form::E, 12, 4, 3));
  list.push_back(descriptor(Form::E, 9, 4, 1));
  list.push_back(descriptor(Form::D, 12, 4));
  list.push_back(descriptor(Form::G, 12, 3, 3));
  list.push_back(descriptor(Form::G, 9, 0));
  list.push_back(descriptor(Form::F, 1, 0));
  list.push_back(descriptor(Form::F, 2, 1));
  list.push_back(descriptor(Form::E, 7, 1));
  list.push_back(descriptor(Form::E, 6, 1));
  list.push_back(descriptor(Form::G, 8, 1));
  list.push_back(descriptor(Form::F, 45, 20));
  list.push_back(descriptor(Form::E, 45, 30));
  list.push_back(descriptor(Form::G, 45, 30));
  list.push_back(descriptor(Form::F, 10, 3, 2, 0, true));
  list.push_back(descriptor(Form::G, 12, 4, 2, 1, true));
  list.push_back(descriptor(Form::E, 12, 4, 2, 1, true));
  return list;
}

// A descriptor of random numbers, widths from 1 to 45: about a third of the fields do not fit.
inline Descriptor random_descriptor(std::mt19937_64& random) {
  auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  Form form = static_cast<Form>(pick(0, 3));
  int w = pick(1, 45);
  int d = pick(0, 20);
  int e = pick(1, 4);
  int k = pick(0, 2) == 0 ? pick(-3, 4) : 0;
  return descriptor(form, w, d, e, k, pick(0, 7) == 0);
}

// Random 32-bit values: any finite bit pattern, values of the sizes a listing shows, and values
// next to a decimal that ends in 5 (where half up and the decimal form's ties matter).
inline float random_real32(std::mt19937_64& random) {
  std::uint64_t r = random();
  float v;
  switch (r % 4) {
    case 0: {
      std::uint32_t bits = static_cast<std::uint32_t>(r >> 8);
      std::memcpy(&v, &bits, sizeof v);
      if (!std::isfinite(v)) v = 1.0f;
      return v;
    }
    case 1: {
      double mantissa = static_cast<double>(r >> 11) / 9007199254740992.0;  // [0, 1)
      int exponent = static_cast<int>((r >> 3) % 21) - 10;
      v = static_cast<float>((1 + 9 * mantissa) * std::pow(10.0, exponent));
      return (r >> 2) % 2 ? -v : v;
    }
    default: {
      // n + 0.5 units of the 10^-p place, then a neighbour.
      std::uint64_t n = (r >> 16) % 10000000;
      int p = static_cast<int>((r >> 4) % 12) - 3;
      v = static_cast<float>((static_cast<double>(n) + 0.5) * std::pow(10.0, -p));
      int step = static_cast<int>((r >> 9) % 3) - 1;
      if (step != 0) v = std::nextafter(v, step > 0 ? FLT_MAX : 0.0f);
      return (r >> 12) % 2 ? -v : v;
    }
  }
}

// Random 64-bit values: the same kinds, with bit patterns mostly of a moderate exponent (so that
// the exact expansion stays short) and now and then of any.
inline double random_real64(std::mt19937_64& random) {
  std::uint64_t r = random();
  double v;
  switch (r % 4) {
    case 0: {
      std::uint64_t bits = random();
      if (r % 64 != 0) bits = (bits & 0x800fffffffffffffull) | (static_cast<std::uint64_t>(1023 - 100 + (r >> 8) % 200) << 52);
      std::memcpy(&v, &bits, sizeof v);
      if (!std::isfinite(v)) v = 1.0;
      return v;
    }
    case 1: {
      double mantissa = static_cast<double>(r >> 11) / 9007199254740992.0;
      int exponent = static_cast<int>((r >> 3) % 41) - 20;
      v = (1 + 9 * mantissa) * std::pow(10.0, exponent);
      return (r >> 2) % 2 ? -v : v;
    }
    default: {
      std::uint64_t n = random() % 10000000000000000ull;
      int p = static_cast<int>((r >> 4) % 30) - 10;
      v = (static_cast<double>(n) + 0.5) * std::pow(10.0, -p);
      int step = static_cast<int>((r >> 9) % 3) - 1;
      if (step != 0) v = std::nextafter(v, step > 0 ? DBL_MAX : 0.0);
      return (r >> 12) % 2 ? -v : v;
    }
  }
}

// The values every run checks besides the random ones.
inline std::vector<double> special_values() {
  return {0.0, -0.0, FLT_MAX, FLT_MIN, FLT_TRUE_MIN, DBL_MAX, DBL_MIN, DBL_TRUE_MIN, 1.0, 0.1, 0.5, 999.96,
          9.9996, 99999.5, 1.0e-101, 1.0e300, 123456789.0, 16777216.0, 1.0e16, 9.999999e15};
}

// A sink that keeps the last record.
class LastRecord : public RecordSink {
 public:
  void put_record(std::string_view record, bool) override { text.assign(record); }
  std::string text;
};

// Edits `values` 32-bit and as many 64-bit random values, and the special values, under every
// descriptor of the program and under a random descriptor each, through the program's output
// statement and through the reference; calls `mismatch` with the descriptor, the value and both
// fields where they differ. Returns the number of fields compared.
inline std::uint64_t compare_with_reference(
    std::uint64_t values, std::uint64_t seed,
    const std::function<void(const std::string&, double, bool, const std::string&, const std::string&)>& mismatch) {
  std::mt19937_64 random(seed);
  std::vector<Descriptor> fixed_list = program_descriptors();
  std::vector<Format> formats;
  for (const Descriptor& r : fixed_list) formats.push_back(Format::runtime("(" + r.text + ")"));
  LastRecord sink;
  std::uint64_t compared = 0;
  auto check = [&](const Descriptor& r, const Format& format, double value, bool real32) {
    float narrow = static_cast<float>(value);
    Item item = real32 ? kestrun::item(narrow) : kestrun::item(value);
    format_write(format, std::span<const Item>(&item, 1), sink);
    std::string expected = edit(real32 ? static_cast<double>(narrow) : value, real32, r.form, r.w, r.d, r.e, r.k, r.plus);
    ++compared;
    if (sink.text != expected) mismatch(r.text, real32 ? static_cast<double>(narrow) : value, real32, sink.text, expected);
  };
  auto check_all = [&](double value, bool real32) {
    for (std::size_t i = 0; i < fixed_list.size(); ++i) check(fixed_list[i], formats[i], value, real32);
    Descriptor r = random_descriptor(random);
    check(r, Format::runtime("(" + r.text + ")"), value, real32);
  };
  for (double v : special_values()) {
    for (double s : {v, -v}) {
      if (std::fabs(s) <= FLT_MAX) check_all(s, true);
      check_all(s, false);
    }
  }
  for (std::uint64_t i = 0; i < values; ++i) {
    check_all(static_cast<double>(random_real32(random)), true);
    check_all(random_real64(random), false);
  }
  return compared;
}

}  // namespace kestrun::reference
