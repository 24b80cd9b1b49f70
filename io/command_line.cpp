/*
 * Splits the text of a command line into arguments at spaces and tabs outside quotes; backslashes
 * are special only in a run that ends at a quote.
 */
#include "io/command_line.h"

namespace kestrun {

std::vector<std::string> split_command_tail(std::string_view tail) {
  std::vector<std::string> arguments;
  std::string current;
  bool in_argument = false;  // an argument has begun (a quote alone begins one)
  bool quoted = false;
  std::size_t i = 0;
  while (i < tail.size()) {
    char c = tail[i];
    if (!quoted && (c == ' ' || c == '\t')) {
      if (in_argument) arguments.push_back(std::move(current));
      current.clear();
      in_argument = false;
      ++i;
      continue;
    }
    in_argument = true;
    if (c == '\\') {
      std::size_t run = 0;
      while (i + run < tail.size() && tail[i + run] == '\\') ++run;
      if (i + run < tail.size() && tail[i + run] == '"') {
        current.append(run / 2, '\\');
        if (run % 2 == 1) {
          current.push_back('"');
          i += run + 1;
        } else {
          i += run;  // the quote acts as a quote
        }
      } else {
        current.append(run, '\\');
        i += run;
      }
      continue;
    }
    if (c == '"') {
      quoted = !quoted;
      ++i;
      continue;
    }
    current.push_back(c);
    ++i;
  }
  // A quote still open at the end is accepted as if closed.
  if (in_argument) arguments.push_back(std::move(current));
  return arguments;
}

}  // namespace kestrun
