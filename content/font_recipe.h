// The readable recipe of the vector font (content/font/font.txt). Header only,
// so the tests read the same recipe as the builder.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

struct FontShape {
  int Glyph = 0;
  std::string Name;
  std::vector<int> Characters;  // bytes that show it in every page
};

struct FontSplit {
  uint32_t Base = 0, Accent = 0;
  bool Raised = false;
};

struct FontRecipePage {
  char Letter = 0;
  int Number = 0;
  std::map<int, uint32_t> Characters;  // byte 128..255 -> Unicode
};

struct FontRecipe {
  std::string Source, Licence;
  std::vector<FontShape> Shapes;
  std::map<uint32_t, uint32_t> Same;     // character -> the character whose glyph it uses
  std::map<uint32_t, uint32_t> Dotless;  // base letter -> its form without a dot
  std::map<uint32_t, FontSplit> Splits;
  std::vector<FontRecipePage> Pages;
};

inline uint32_t RecipeHex(const std::string& word) { return (uint32_t)strtoul(word.c_str(), nullptr, 16); }

// false with a reason when a line cannot be understood.
inline bool ParseFontRecipe(const std::string& text, FontRecipe* recipe, std::string* error) {
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.empty() || w[0][0] == '#') continue;
    bool ok = true;
    if (w[0] == "source" && w.size() == 2) {
      recipe->Source = w[1];
    } else if (w[0] == "licence" && w.size() == 2) {
      recipe->Licence = w[1];
    } else if (w[0] == "shape" && w.size() >= 3) {
      FontShape s;
      s.Glyph = atoi(w[1].c_str());
      s.Name = w[2];
      for (size_t i = 3; i < w.size(); ++i) s.Characters.push_back((int)RecipeHex(w[i]));
      recipe->Shapes.push_back(s);
    } else if (w[0] == "same" && w.size() == 3) {
      recipe->Same[RecipeHex(w[1])] = RecipeHex(w[2]);
    } else if (w[0] == "dotless" && w.size() == 3) {
      recipe->Dotless[RecipeHex(w[1])] = RecipeHex(w[2]);
    } else if (w[0] == "split" && (w.size() == 4 || (w.size() == 5 && w[4] == "raised"))) {
      recipe->Splits[RecipeHex(w[1])] = {RecipeHex(w[2]), RecipeHex(w[3]), w.size() == 5};
    } else if (w[0] == "page" && w.size() == 3 && w[1].size() == 1) {
      FontRecipePage page;
      page.Letter = w[1][0];
      page.Number = atoi(w[2].c_str());
      recipe->Pages.push_back(page);
    } else if (w.size() == 2 && !recipe->Pages.empty()) {
      int byte = (int)RecipeHex(w[0]);
      ok = byte >= 128 && byte <= 255;
      recipe->Pages.back().Characters[byte] = RecipeHex(w[1]);
    } else {
      ok = false;
    }
    if (!ok) {
      *error = "line " + std::to_string(number) + ": " + line;
      return false;
    }
  }
  if (recipe->Source.empty() || recipe->Pages.empty()) {
    *error = "no source font or no code pages";
    return false;
  }
  return true;
}
