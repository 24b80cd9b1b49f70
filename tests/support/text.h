// Records and fields written out by hand: blanks and repeated characters (the X and repeat counts
// of the formats), right-justified fields, records joined with or split at their CR LF, and a run
// of a listing's lines.
#pragma once

#include <cstddef>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

namespace kestrun::test_support {

inline std::string blanks(std::size_t n) { return std::string(n, ' '); }
inline std::string repeat(char c, std::size_t n) { return std::string(n, c); }

// Text right-justified in `w` columns, as a field of a formatted record.
inline std::string right(const std::string& text, std::size_t w) {
  return text.size() >= w ? text : blanks(w - text.size()) + text;
}

// An integer right-justified in `width` columns, and in the 10 columns of an input field.
inline std::string field(long long value, int width = 10) {
  return right(std::to_string(value), static_cast<std::size_t>(width));
}
inline std::string i10(long long value) { return field(value, 10); }

// A real in a 10-column field with four decimals.
inline std::string f10(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%10.4f", v);
  return text;
}

// Records as they stand in a disk file: each record followed by CR LF.
inline std::string records(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}
inline std::string records(std::initializer_list<std::string> lines) { return records(std::vector<std::string>(lines)); }

// The records of a formatted file's bytes, each without its CR LF (a last record without one is
// kept as it stands).
inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find("\r\n", at);
    if (end == std::string::npos) {
      out.push_back(text.substr(at));
      break;
    }
    out.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return out;
}

// Appends `lines` to `to`.
inline void append(std::vector<std::string>& to, const std::vector<std::string>& lines) {
  to.insert(to.end(), lines.begin(), lines.end());
}

// Lines first .. first + count - 1 (from 1) of a listing, or fewer when it ends before.
inline std::vector<std::string> slice(const std::vector<std::string>& lines, std::size_t first, std::size_t count) {
  std::vector<std::string> part;
  for (std::size_t i = first; i < first + count && i <= lines.size(); ++i) part.push_back(lines[i - 1]);
  return part;
}

}  // namespace kestrun::test_support
