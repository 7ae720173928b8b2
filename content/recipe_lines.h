// The readable sources of the generators: lines of words, "#" comments.
#pragma once
#include <functional>
#include <sstream>
#include <string>

// Calls each with every line's first word and the rest of the line; false when
// the file cannot be read or each refuses a line (which is then shown on stderr).
bool ReadRecipeLines(const std::string& path, const std::function<bool(const std::string&, std::istream&)>& each);
