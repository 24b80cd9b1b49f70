// The command tail of a program, split into its arguments.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestrun {

// Splits a command tail at blanks and tab characters. Text between double quotes belongs to one
// argument and the quotes are dropped; an empty pair of quotes is an empty argument. Before a
// double quote, 2n backslashes give n backslashes and the quote acts as above, 2n + 1 backslashes
// give n backslashes and a quote that is part of the argument; other backslashes are ordinary.
std::vector<std::string> split_command_tail(std::string_view tail);

}  // namespace kestrun
