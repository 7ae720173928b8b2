// The layout editor's keys in the free view: every change is a layout packet
// queued into the game block, applied when the block runs.
#include <cmath>

#include "frame/main_window.h"
#include "graphics/free_camera.h"
#include "graphics/view.h"
#include "net/game_blocks.h"
#include "race/game_session.h"
#include "ui/message_lines.h"
#include "world/free_view.h"
#include "world/layout_files.h"
#include "world/layout_objects.h"
#include "world/placed_object.h"
#include "world/world.h"

namespace {

const float HalfTurn = 3.14159265f;
// Indexed by the kind number that PlaceAtCursor takes.
const char* const KindNames[] = {"object", "start position", "finish line", "1st checkpoint", "2nd checkpoint",
                                 "3rd checkpoint", "circle"};
enum { KeyDelete = 46 };

// A key acts once a press.
int Pressed(FreeView* f, int code) {
  // The latch is refreshed on each call, so a key must be asked for once a frame: a second call in
  // the same frame would find it already latched and return 0.
  const int down = KeyDown[code & 255] != 0;
  const int fresh = down && !f->Latches[code & 255];
  f->Latches[code & 255] = (uint8_t)down;
  return fresh;
}

// The record has four bits for it. Widths of 2..30 give 1..15, and halves round to the even number
// by default: 5 gives 2, 7 gives 4.
int HalfWidth(float width) { return (int)std::nearbyint(width / 2) & 15; }

int HasRoom() {
  const World* w = CurrentWorld;
  return w && w->AddedObjectCount < MaxLayoutObjects && w->ObjectCount < World::MaxObjects;
}

// Called after each queued edit; status 3 makes the panel offer "Save changes".
void Changed() {
  StopReplayRecording();
  LayoutStatus = 3;
}

// The record of the selected world object, 0 when the selection names none.
int SelectedRecord(FreeView* f, LayoutObject* out) {
  const World* w = CurrentWorld;
  if (!w || f->SelectedObject < 0 || f->SelectedObject >= w->ObjectCount) return 0;
  WorldObject* o = w->Objects[f->SelectedObject];
  if (!o || o->GetType() != 4) return 0;
  PackLayoutObject(out, *static_cast<PlacedObject*>(o));
  return 1;
}

// A move is a remove followed by an add at the mouse. The new record is built before either is
// queued, so a mouse ray that meets nothing leaves the layout as it was.
void Move(FreeView* f) {
  LayoutObject old{}, now{};
  if (f->Category == 4 && f->SelectedObject >= 0 && f->SelectedObject < LayoutCircleCount) {
    old = LayoutCircles[f->SelectedObject].Record;
    if (!FreeView::PlaceAtCursor(f, &now, 6)) return;
    if (!IsRestrictedArea(old)) now.Heading = old.Heading;  // a route checker keeps its index
    QueueLayoutEdit(1, &old);
    QueueLayoutEdit(0, &now);
    Changed();
    // The packets have not run yet, so the count still includes the old circle. Of 5 circles the
    // moved one ends up last, at index 4.
    f->SelectedObject = LayoutCircleCount - 1;
    return;
  }
  if (f->Category != 4 && SelectedRecord(f, &old)) {
    const int kind = GetLayoutObjectKind(CurrentWorld->Objects[f->SelectedObject]);
    // PlaceAtCursor takes the object's index from SelectedType, so the old one is put there first.
    if (!kind) f->SelectedType = old.Index;
    // A start has no width, but a gate keeps its own: flags of 160 hold a half width of 8, which
    // gives 16 m.
    if (kind >= 2) f->PlacementWidth = 2.0f * (float)((old.Flags >> 2) & 15);
    if (!FreeView::PlaceAtCursor(f, &now, kind)) return;
    QueueLayoutEdit(1, &old);
    QueueLayoutEdit(0, &now);
    Changed();
    f->SelectedObject = CurrentWorld->ObjectCount - 1;  // the re-added one comes last
    return;
  }
  AddInfoMessage("No object is selected to move");
  f->SelectedObject = -1;
}

void AddObject(FreeView* f) {
  LayoutObject r{};
  if (f->Category == 4) {
    if (LayoutCircleCount >= MaxLayoutCircles) {
      AddInfoMessage("Can't add more circles");
      return;
    }
    if (!FreeView::PlaceAtCursor(f, &r, 6)) return;
    // The new checker goes to the end of the route: with indices 0..2 in use it gets 3.
    if (f->SelectedType == 1) r.Heading = (uint8_t)CountRouteCheckers();
    QueueLayoutEdit(0, &r);
    Changed();
    // The index the circle will have once the packet runs. Until then it is past the end, and the
    // range checks treat it as no selection.
    f->SelectedObject = LayoutCircleCount;
    return;
  }
  if (f->SelectedType < 0) {
    AddInfoMessage("No object type is selected");
    return;
  }
  if (!HasRoom()) {
    AddInfoMessage("Can't add more objects");
    return;
  }
  if (!FreeView::PlaceAtCursor(f, &r, 0)) return;
  QueueLayoutEdit(0, &r);
  Changed();
  f->SelectedObject = CurrentWorld->ObjectCount;
}

void Delete(FreeView* f) {
  LayoutObject r{};
  // In category 4 the selection is a circle index, so an invalid one must end in the message and
  // not be looked up among the world's objects.
  if (f->Category == 4 && f->SelectedObject >= 0 && f->SelectedObject < LayoutCircleCount) {
    r = LayoutCircles[f->SelectedObject].Record;
  } else if (f->Category == 4 || !SelectedRecord(f, &r)) {
    AddInfoMessage("No object is selected to delete");
    f->SelectedObject = -1;
    return;
  }
  QueueLayoutEdit(1, &r);
  Changed();
  f->SelectedObject = -1;
}

}  // namespace

int FreeView::PlaceAtCursor(FreeView* f, LayoutObject* out, int kind) {
  const View* v = CurrentView;
  if (!v) return 0;
  // The plane the mouse ray is cut with: the ground under the camera, its height less
  // FreeViewHeight in 16.16, or zero in camera mode 2.
  const int32_t plane = FreeCameraMode == 2 ? 0 : WrapSub(v->Position.z, (int32_t)std::lround(FreeViewHeight * 65536.0f));
  FixedVec p{};
  if (!GetMouseRayFlagged(&p, plane)) return 0;
  *out = LayoutObject{};
  // From 16.16 to 1/16 m across and 1/4 m in height: x of 10.5 m is stored as 168, z of 2.5 m as
  // 10.
  out->X = (int16_t)(p.x >> 12);
  out->Y = (int16_t)(p.y >> 12);
  out->Z = (int8_t)(p.z >> 14);
  const int half = HalfWidth(f->PlacementWidth);
  if (kind == 0) {
    out->Index = (uint8_t)f->SelectedType;
  } else if (kind == 1) {
    out->Flags = 0x80;
  } else if (kind <= 5) {
    // Bit 7, the half width in bits 2..5 and the gate number in the low two: kind 3 with a half
    // width of 8 gives 161.
    out->Flags = (uint8_t)(0x80 + half * 4 + (kind - 2));
  } else {
    out->Index = 255;
    out->Flags = (uint8_t)(half * 4);
    if (f->SelectedType != 0) return 1;  // a route checker: its index is the caller's
    out->Flags = (uint8_t)(out->Flags + 0x80 + (f->Marshal & 3));
  }
  // Radians to a byte, -pi as 0 and 0 as 128. A heading of pi gives 256, which the mask turns into
  // 0, the same direction as -pi.
  out->Heading = (uint8_t)(RoundToInt((f->PlacementHeading + HalfTurn) * 256.0 / (2 * HalfTurn)) & 255);
  return 1;
}

// Each kind may exist once in a layout. Outside category 4 the chosen type is cleared even when
// the object is refused. Placing one also queues a lap count of 1.
void FreeView::AddRouteObject(FreeView* f, int kind) {
  if (f->Category == 4) return;
  if (FindLayoutObjectOfKind(kind)) {
    char text[64];
    snprintf(text, sizeof text, "A %s has already been created", KindNames[kind]);
    AddInfoMessage(text);
  } else if (HasRoom()) {
    LayoutObject r{};
    if (PlaceAtCursor(f, &r, kind)) {
      QueueLayoutEdit(0, &r);
      Changed();
      f->SelectedObject = CurrentWorld->ObjectCount;
      const uint8_t laps[4] = {52, 1, 0, 0};
      QueueGamePacket(laps, sizeof laps);
    }
  } else {
    AddInfoMessage("Can't add more objects");
  }
  f->SelectedType = -1;
}

void FreeView::EditKeys(FreeView* f, float dt) {
  if (Pressed(f, 'M')) Move(f);
  if (Pressed(f, 'O')) AddObject(f);
  if (Pressed(f, KeyDelete)) Delete(f);
  static const int routeKeys[] = {'S', 'F', '1', '2', '3'};
  // S, F, 1, 2 and 3 stand for kinds 1 to 5 in that order.
  for (int i = 0; i < 5; ++i)
    if (Pressed(f, routeKeys[i])) AddRouteObject(f, i + 1);
  // 4 m a second, at most 1 m a frame, so that a long frame doesn't make the width jump.
  const float widthStep = std::fmin(4.0f * dt, 1.0f);
  if (KeyDown[(int)'E']) f->PlacementWidth = std::fmin(f->PlacementWidth + widthStep, 30.0f);
  if (KeyDown[(int)'W']) f->PlacementWidth = std::fmax(f->PlacementWidth - widthStep, 2.0f);
  // One radian a second, capped at half a turn so that the single correction below is enough to
  // bring the heading back into range.
  const float turn = std::fmin(1.0f * dt, HalfTurn);
  if (KeyDown[188]) f->PlacementHeading += turn;
  if (KeyDown[190]) f->PlacementHeading -= turn;
  if (f->PlacementHeading > HalfTurn) f->PlacementHeading -= 2 * HalfTurn;
  if (f->PlacementHeading < -HalfTurn) f->PlacementHeading += 2 * HalfTurn;
}
