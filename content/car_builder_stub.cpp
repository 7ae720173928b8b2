// TEMPORARY stand-in for the content builder's main, so that kivora_content
// links in this branch: it only writes the cars' default data. The real
// builder registers BuildCarSkins and BuildDefaultEngines among its
// generators; drop this file then.
#include <cstdio>

#include "car_content.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: kivora_content <content folder> <game folder>\n");
    return 2;
  }
  const int skins = BuildCarSkins(argv[1], argv[2]);
  const int engines = BuildDefaultEngines(argv[1], argv[2]);
  return skins && engines ? 0 : 1;
}
