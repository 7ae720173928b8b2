// What a new player's profile names (content/profile/defaults.txt): the
// helmet skin, and for a car its colour file "data\settings\<car>_<scheme>.col"
// written through the colour-file writer with the skin painted to match. Also
// makes "data\misc", where the profiles, names and messages are kept.
#include <cstdio>
#include <string>

#include "car_content.h"
#include "content_builder.h"
#include "physics/car_tables.h"
#include "platform/files.h"
#include "recipe_lines.h"
#include "ui/colours.h"

namespace {

bool ReadColour(std::istream& in, unsigned char out[3]) {
  int v[3];
  if (!(in >> v[0] >> v[1] >> v[2])) return false;
  for (int k = 0; k < 3; ++k) {
    if (v[k] < 0 || v[k] > 255) return false;
    out[k] = (unsigned char)v[k];
  }
  return true;
}

bool Helmet(std::istream& in) {
  std::string name;
  unsigned char base[3], upper[3], lower[3];
  return (in >> name) && name.size() < 16 && ReadColour(in, base) && ReadColour(in, upper) &&
         ReadColour(in, lower) && PaintHelmetSkin(name.c_str(), base, upper, lower);
}

bool Scheme(std::istream& in) {
  std::string code, name;
  if (!(in >> code >> name) || name.size() >= 16) return false;
  const int car = FindCarCode(code.c_str());
  if (car < 0) return false;
  ColourConfig scheme;
  snprintf(scheme.Name, sizeof scheme.Name, "%s", name.c_str());
  for (Colour4* group : {scheme.First, scheme.Second})
    for (int i = 0; i < 4; ++i) {
      unsigned char c[3];
      if (!ReadColour(in, c) || c[0] < 10 || c[0] > 160 || c[1] < 10 || c[1] > 160 || c[2] < 10 || c[2] > 160)
        return false;
      SetColour4(&group[i], c[0], c[1], c[2]);
    }
  char path[96];
  snprintf(path, sizeof path, "data\\settings\\%s_%s.col", CarTable[car].Name, name.c_str());
  MakeFoldersFor(path);
  return scheme.Save(path) && PaintCarSkin(car, scheme.First[1], name.c_str());
}

}  // namespace

int BuildProfileDefaults(const ContentContext& context) {
  MakeFoldersFor("data\\misc\\x");
  MakeFoldersFor("data\\skins\\x");
  MakeFoldersFor("data\\layout\\x");
  return ReadRecipeLines(context.SourceFolder + "/profile/defaults.txt", [](const std::string& word, std::istream& in) {
    if (word == "helmet") return Helmet(in);
    if (word == "scheme") return Scheme(in);
    return false;
  });
}
