/*
 * Reads the whole source into memory first, then feeds it line by line to the callback and stops
 * at the first one it refuses.
 */
#include "recipe_lines.h"

#include <cstdio>

#include "content_builder.h"

bool ReadRecipeLines(const std::string& path, const std::function<bool(const std::string&, std::istream&)>& each) {
  std::string text;
  if (!ReadSourceFile(path, &text)) return false;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream in(line);
    std::string word;
    // Blank lines count as comments; a '#' after the first word is left for the callback to read.
    if (!(in >> word) || word[0] == '#') continue;
    if (!each(word, in)) {
      fprintf(stderr, "kivora_content: cannot read the line \"%s\" of %s\n", line.c_str(), path.c_str());
      return false;
    }
  }
  return true;
}
