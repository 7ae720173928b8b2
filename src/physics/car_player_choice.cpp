#include "physics/car_player_choice.h"

#include <cstdio>
#include <cstring>

#include "frame/config_keys.h"
#include "physics/car_setup.h"
#include "ui/colours.h"

namespace {

// Reads the chosen file of one kind into the record; the shared rules of the
// setup and the colour choice. The choice itself lives in the configuration
// values ("Selected Car ", "Setup Index ", "Setup Name ", ...).
template <typename Loader>
int LoadChosenFile(int* state, char* name, int nameSize, const char* extension, void* out, int size, Loader load) {
  const char* car = Config::SelectedCar;
  if (*state != -1 || !car[0]) {
    if (*state == -1) *state = 0;  // a named file without a car
    memset(name, 0, (size_t)nameSize);
    memset(out, 0, (size_t)size);
    return 0;
  }
  char path[160];
  const int length = snprintf(path, sizeof path, "data\\settings\\%.*s_%.*s.%s", (int)sizeof Config::SelectedCar, car,
                              nameSize, name, extension);
  if (length > 0 && length < (int)sizeof path && load(path)) return 0;
  *state = 0;
  memset(name, 0, (size_t)nameSize);
  memset(out, 0, (size_t)size);
  return 1;
}

}  // namespace

int LoadPlayerCarSetup(CarSetup* out) {
  return LoadChosenFile(&Config::SetupIndex, Config::SetupName, (int)sizeof Config::SetupName, "set", out,
                        (int)sizeof *out, [out](const char* path) { return CarSetup::LoadFromFile(out, path); });
}

int LoadPlayerCarColours(uint8_t* out48) {
  static_assert(sizeof(ColourConfig) == 48, "record layout");
  return LoadChosenFile(&Config::ColoursIndex, Config::ColoursName, (int)sizeof Config::ColoursName, "col", out48,
                        (int)sizeof(ColourConfig), [out48](const char* path) {
                          ColourConfig scheme;
                          memcpy((void*)&scheme, out48, sizeof scheme);
                          if (!scheme.Load(path)) return 0;
                          memcpy(out48, (const void*)&scheme, sizeof scheme);
                          return 1;
                        });
}
