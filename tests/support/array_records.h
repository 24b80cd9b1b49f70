// The array reader's input and listing written out by hand: an array-control record, and the
// reader's announcements of a layer that is a constant or is read as text.
#pragma once

#include <string>
#include <vector>

#include "tests/support/text.h"

namespace kestrun::test_support {

// An array-control record: ARRSOURCE, ARRMULT and ARRPRINT right-justified in their 10 columns,
// ARRFORMAT left-justified in 20.
inline std::string control(const std::string& source, const std::string& mult, const std::string& format = "",
                           const std::string& print = "-1") {
  std::string f = format;
  f.resize(20, ' ');
  return right(source, 10) + right(mult, 10) + f + right(print, 10) + "\r\n";
}

// The announcement of a layer that is a constant (layer number 0: no layer named).
inline std::string constant_line(const std::string& title, const std::string& value_field, int layer = 0) {
  std::string line = "0" + blanks(52) + title + " =" + value_field;
  if (layer > 0) line += " FOR LAYER" + right(std::to_string(layer), 3);
  return line;
}

// The announcement of a layer read as text on unit `unit` under `format` (layer number 0: no
// layer named).
inline std::vector<std::string> text_announcement(const std::string& title, int layer, int unit, std::string format) {
  format.resize(20, ' ');
  std::string line = blanks(30) + title;
  if (layer > 0) line += " FOR LAYER" + right(std::to_string(layer), 3);
  line += " WILL BE READ ON UNIT" + right(std::to_string(unit), 3) + " USING FORMAT: " + format;
  return {"0", "", "", line, blanks(30) + repeat('-', layer > 0 ? 96 : 83)};
}

}  // namespace kestrun::test_support
