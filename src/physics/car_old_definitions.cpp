/*
 * Both public functions walk a model's object tree by recursion, the parent before its children:
 * one rewrites matching objects in place, the other reads texture names and keeps the last match.
 */
#include "physics/car_old_definitions.h"

#include <strings.h>

#include "graphics/object_file.h"

void UpdateOldMirrorObjects(EObject* object) {
  static const int32_t places[5][4] = {{-3910, 73709, 3300, 73300},
                                       {8700, 60749, 11780, 60740},
                                       {6558, 53760, 9500, 53680},
                                       {16641, 70125, 25000, 70000},
                                       {13905, 74681, 19680, 73800}};
  if (object->Type == 10) {
    object->Pitch = object->Roll = 1280;
    // The match is exact and on x and y alone; z stays as it is. No new place equals an old one,
    // so a second run moves nothing.
    for (const auto& p : places)
      if (object->Position.x == p[0] && object->Position.y == p[1]) {
        object->Position.x = p[2];
        object->Position.y = p[3];
        break;
      }
  }
  for (int i = 0; i < object->ChildCount && object->Children; ++i) UpdateOldMirrorObjects(&object->Children[i]);
}

static void FindClockType(const EObject* object, int* type) {
  static const char* const names[5] = {"s_clock", "s_clock_white", "s_clock_formula", "s_clock_f1", "s_clock_f3"};
  for (int t = 0; t < object->Textures.Count && object->Textures.Items; ++t)
    for (int n = 0; n < 5; ++n)
      if (!strcasecmp(object->Textures.Items[t].Name, names[n])) *type = n + 1;
  // Children write to the same type after their parent, so a match deeper in the tree replaces the
  // parent's.
  for (int i = 0; i < object->ChildCount && object->Children; ++i) FindClockType(&object->Children[i], type);
}

int ClockTypeFromTextures(const EObject* object) {
  int type = 0;
  FindClockType(object, &type);
  return type;
}
