// The setup screen's car preview: the selected player's car, or the own
// choice when none is selected, built outside the race and turning slowly.
#include <strings.h>

#include <cmath>
#include <cstring>

#include "frame/config_keys.h"
#include "frame/globals.h"
#include "graphics/car_draw.h"
#include "graphics/d3d_device.h"
#include "net/connection.h"
#include "net/game_blocks.h"
#include "physics/car.h"
#include "physics/car_tables.h"
#include "race/game_session.h"
#include "race/path_map.h"
#include "race/race.h"
#include "screens/setup_screen.h"
#include "world/world.h"

// Stands in when the configured car name is not found in the car table; UpdatePreviewCar writes it
// into the configuration itself, so the replacement outlasts the preview.
static const char DefaultCar[] = "PD GTI";

// Clearing the name makes the next UpdatePreviewCar see a different car and load afresh.
// RefreshPreview is left at 1, so a caller that has already begun the refresh must clear it again.
// The selection falls back to -1, the own choice, while the stored setup and colours stay as they
// were.
void SetupScreen::ResetPreview() {
  SetupScreen* s = TheSetupScreen;
  if (!s) return;
  delete s->PreviewCar;
  s->PreviewCar = nullptr;
  s->PreviewCarIndex = 0;
  s->PreviewCarName[0] = 0;
  s->RefreshPreview = 1;
  if (Race* race = CurrentRace) {
    race->SelectionRefresh = 0;
    race->SelectedPlayer = -1;
  }
}

// Builds a new car from the given choice and replaces the old one, returning 1 on success. The
// name, plate, figure and helmet are recorded even when loading fails, because UpdatePreviewCar
// compares against them and would otherwise retry the same broken car on each call.
int SetupScreen::LoadPreviewCar(SetupScreen* s, const char* name, const CarSetup* setup, const ColourConfig* colours,
                                const char* plate, int figure, const char* helmet, int helmetValue) {
  if (!name || !name[0]) return 0;
  World* const world = CurrentWorld;
  CurrentWorld = nullptr;  // the preview is never placed in the world
  Car* car = new Car();
  // Eight plate bytes go into nine, so the text is terminated even when the plate fills its field.
  char plateText[9] = {};
  std::memcpy(plateText, plate, 8);
  const int loaded = car->LoadDefinition(name, 0, figure, 0, setup, colours ? -1 : 0, colours, 0, plateText, 0,
                                         helmet, helmetValue);
  // Restored before the result is looked at, so a failed load cannot leave the program without its
  // world.
  CurrentWorld = world;
  delete s->PreviewCar;
  s->PreviewCar = nullptr;
  snprintf(s->PreviewCarName, sizeof s->PreviewCarName, "%s", name);
  std::memcpy(s->PreviewPlate, plate, sizeof s->PreviewPlate);
  s->PreviewFigure = figure;
  snprintf(s->PreviewHelmet, sizeof s->PreviewHelmet, "%s", helmet ? helmet : "");
  s->PreviewHelmetValue = helmetValue;
  ++s->PreviewLoads;
  if (!loaded) {
    delete car;
    return 0;
  }
  s->PreviewCarIndex = FindCarName(name);
  if (car->Setup) s->PreviewSetup = *car->Setup;
  if (car->Colours) s->PreviewColours = *car->Colours;
  // From here the car reads the screen's own records, so changes made to them reach it without a
  // reload. The copies above must come first, or the loaded values would be lost.
  car->Setup = &s->PreviewSetup;
  car->Colours = &s->PreviewColours;
  car->UseDefaultTextures();
  s->PreviewCar = car;
  return 1;
}

// Picks the source, either the selected slot or the own choice, then does the least work that
// brings the car into line: a full load for a new name, plate, setup or colours, and an in-place
// change for the driver figure or helmet.
void SetupScreen::UpdatePreviewCar(SetupScreen* s) {
  Race* race = CurrentRace;
  if (!race) return;
  if (s->RefreshPreview || race->SelectedPlayer >= race->SlotCount) {
    ResetPreview();
    // ResetPreview has just set this flag; left at 1 it would rebuild the car on every call.
    s->RefreshPreview = 0;
    race->UpdateOwnPlayerIndex();
    if (race->SelectedPlayer < 0 && Config::SelectedCar[0]) {
      CarChoice own;
      LoadLocalCarChoice(&own);
      s->PreviewSetup = own.Setup;
      s->PreviewColours = own.Colours;
    }
  }
  // A selection of another player's row runs out and the own car returns.
  if (race->SelectionRefresh > 0) {
    race->SelectionRefresh -= FrameElapsed;
    if (race->SelectionRefresh <= 0) {
      race->SelectionRefresh = 0;
      const int sel = race->SelectedPlayer;
      // A local human's row stays selected when the time runs out. For the others the flag takes
      // effect on the next call, since the refresh test above has already passed.
      if (sel < 0 || sel >= race->SlotCount || race->Slots[sel].Info.Kind != PlayerInfo::LocalHuman)
        s->RefreshPreview = 1;
    }
  }
  const int selected = race->SelectedPlayer;
  const char* name;
  const CarSetup* setup;
  const ColourConfig* colours;
  PlayerInfo info;
  if (selected >= 0 && selected < race->SlotCount) {
    const RacePlayer& slot = race->Slots[selected];
    info = slot.Info;
    name = slot.Choice.CarName;
    setup = &slot.Choice.Setup;
    colours = &slot.Choice.Colours;
  } else {
    if (FindCarName(Config::SelectedCar) < 0) {
      // Not a car of the table: the default car, and the local drivers leave.
      snprintf(Config::SelectedCar, sizeof Config::SelectedCar, "%s", DefaultCar);
      for (int i = 0; i < race->SlotCount; ++i) {
        const PlayerInfo& p = race->Slots[i].Info;
        if (p.Kind != PlayerInfo::LocalHuman || p.Connection != OwnConnIndex) continue;
        // Removal goes by player id rather than slot index, so the queued packets stay right as
        // earlier removals shift the slots.
        const uint8_t remove[4] = {11, 0, p.PlayerId, 0};
        QueueGamePacket(remove, 4);
      }
    }
    PlayerInfo::SetLocal(&info, nullptr);
    name = Config::SelectedCar;
    setup = &s->PreviewSetup;
    colours = &s->PreviewColours;
  }
  char helmet[17] = {};
  std::memcpy(helmet, info.HelmetSkin, 16);
  if (!name[0]) return;
  if (strcasecmp(name, s->PreviewCarName)) {
    LoadPreviewCar(s, name, setup, colours, info.Plate, info.DriverFigure, helmet, info.SkinTime);
    return;
  }
  Car* car = s->PreviewCar;
  // For the own choice, setup and colours point at the preview records themselves, so those two
  // tests compare a record with itself and only the plate or name can force a reload. A missing
  // car counts as different.
  const int same = car && !memcmp(info.Plate, s->PreviewPlate, sizeof s->PreviewPlate) &&
                   FindCarName(name) == s->PreviewCarIndex && CarSetup::Equals(setup, &s->PreviewSetup) &&
                   !colours->Differs(s->PreviewColours);
  // With no car, the last load failed, and only a changed plate starts another try here; a changed
  // name was already handled above.
  if (!same) {
    // Only a failed load waits for the next change of source.
    if (car || memcmp(info.Plate, s->PreviewPlate, sizeof s->PreviewPlate))
      LoadPreviewCar(s, name, setup, colours, info.Plate, info.DriverFigure, helmet, info.SkinTime);
    return;
  }
  if (info.DriverFigure != s->PreviewFigure) {
    car->SetDriverModel(info.DriverFigure);
    s->PreviewFigure = info.DriverFigure;
  }
  if (strcmp(helmet, s->PreviewHelmet) || info.SkinTime != s->PreviewHelmetValue) {
    car->SetHelmet(helmet, info.SkinTime);
    car->ApplyHelmetSkin();
    snprintf(s->PreviewHelmet, sizeof s->PreviewHelmet, "%s", helmet);
    s->PreviewHelmetValue = info.SkinTime;
  }
}

void DrawSetupPreview(SetupScreen* s, float left, float right) {
  // The track map under the car, start place 0 pointing up.
  World* world = CurrentWorld;
  if (world && !world->IsLoading() && world->Path && right > left) {
    FixedVec point{};
    float heading = 0.0f;
    world->GetStartPosition(&point, &heading, 0);
    const float aspect = DisplayWidth > 0 && DisplayHeight > 0 ? (float)DisplayHeight / (float)DisplayWidth : 0.75f;
    // Half the map's width divided by the screen's height-to-width ratio. At 1920 by 1080 the
    // ratio is 0.5625, so left -1 and right 0 give about 0.89; the triple screen flag makes it
    // three times larger.
    const float size = 0.5f * (right - left) / (TripleScreenFlag ? aspect / 3.0f : aspect);
    DrawPathMap(world->Path, Vec3{-std::sin(heading), std::cos(heading), 0.0f}, left, -size, size, 0xFF808080u, 1,
                nullptr, 255);
  }
  // The angle is kept in 16 bits and wraps past 65535 to 0, so it can grow without limit. It
  // advances even when no car is loaded, but holds while paused or while the world loads.
  if (!GamePaused && !(CurrentWorld && CurrentWorld->IsLoading()))
    s->PreviewTurn = (uint16_t)(s->PreviewTurn + 4 * FrameStep);
  Car* car = s->PreviewCar;
  if (!car || NoRenderFlag) return;
  DrawCarPreview(*car, s->PreviewTurn, s->PreviewLight, 0, 0, 0.5f, 7.0f, 1.5f);
}
