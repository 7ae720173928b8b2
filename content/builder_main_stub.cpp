// TEMPORARY stand-in for the content builder's main, so that kivora_content
// links in this branch: it only writes the vehicle objects. The real builder
// registers BuildVehicleObjects among its generators; drop this file then.
#include <cstdio>

#include "vehicle_objects.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: kivora_content <content folder> <game folder>\n");
    return 2;
  }
  return BuildVehicleObjects(argv[1], argv[2]) ? 0 : 1;
}
