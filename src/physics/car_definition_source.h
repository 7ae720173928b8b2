// Car definitions as readable text (content/cars/<code>.txt): the source
// from which the content tool writes the built-in definition blocks. One
// "key values..." line each, "#" starts a comment; see content/cars/README.
#pragma once
#include <string>
#include <vector>

struct CarSource {
  std::string Code;   // three letters
  std::string Class;  // the class of car it stands for
  std::vector<unsigned char> Block;  // the definition block, header first
};

// Compiles one source text. 1 on success; on failure *error names the line.
int CompileCarSource(const std::string& text, CarSource* out, std::string* error);
