// The free view's panels: the options rows, the layout panel, the editor's
// categories and object types, and the key help.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frame/config_keys.h"
#include "net/game_blocks.h"
#include "race/game_session.h"
#include "race/race_length.h"
#include "ui/dialogs.h"
#include "ui/file_list.h"
#include "ui/interface_colours.h"
#include "ui/message_lines.h"
#include "graphics/view.h"
#include "ui/ui_elements.h"
#include "world/free_view.h"
#include "world/layout_files.h"
#include "world/layout_objects.h"
#include "world/placed_object.h"
#include "world/world.h"

namespace {

// At most this many layout files are offered in the load dialog, and this many formatted texts can
// be shown in one frame before a slot is used twice.
enum { MaxShownFiles = 64, TextSlots = 48 };
const float RowHeight = 0.05f;
const char* const CategoryNames[] = {"chalk", "cones", "tyres", "objects", "marshall"};
const char* const MarshalNames[] = {"invisible", "marshall", "point left", "point right"};

// Texts the elements show until the next frame.
char Texts[TextSlots][64];
// Counts the slots handed out this frame. BuildFreeViewPanels sets it back to 0, and the modulo in
// Format and Join makes the 49th text overwrite the first.
int TextUsed;
// The value is a double, so the format must hold one floating conversion; integers are passed too
// and printed with %.0f. Text beyond 63 characters is cut off.
const char* Format(const char* format, double value) {
  char* t = Texts[TextUsed++ % TextSlots];
  snprintf(t, sizeof Texts[0], format, value);
  return t;
}
// Takes its slot from the same ring as Format, so both together share the 48 texts of a frame.
const char* Join(const char* a, const char* b) {
  char* t = Texts[TextUsed++ % TextSlots];
  snprintf(t, sizeof Texts[0], "%s%s", a, b);
  return t;
}

// y is the top edge of the row. With no owner and no callback the element only shows its text.
void Label(float x0, float y, float x1, const char* text, const Colour4* colour = &TextUnselected) {
  AddElement(nullptr, x0, y, x1, y + RowHeight, 0, PtrWord(text), 0, 0, EK_LABEL, colour, nullptr);
}
// The value comes back to the callback as its last argument, which is how one callback serves a
// row of buttons. The selected flag changes nothing but the colour.
void Button(FreeView* f, float x0, float y, float x1, const char* text, intptr_t value, ElementCallback cb,
            int selected = 0) {
  AddElement(&f->Head, x0, y, x1, y + RowHeight, value, PtrWord(text), 0, 0, EK_BUTTON,
             selected ? &TextSelected : &TextUnselected, cb);
}

// Having no session counts as the entry screen, so saving and loading are refused then as well.
int FromEntry() { return !TheSession || TheSession->FromEntry; }

// The exclusive or flips just the bits of the mask, here one option per button, and leaves the
// other kept settings as they are.
void ToggleOption(Screen*, intptr_t, intptr_t mask) { FreeViewOptions ^= (int)mask; }

// SelectedObject is an index into LayoutCircles in category 4 and into the world's objects in the
// others, so it must be dropped on a change or it would name something in the wrong array.
// Category 4 starts on its type 0; the others start with no type, -1.
void ChooseCategory(Screen* owner, intptr_t, intptr_t category) {
  FreeView* f = (FreeView*)owner;
  f->Category = (int)category;
  f->SelectedType = category == 4 ? 0 : -1;
  f->SelectedObject = -1;
}

// A second click on the chosen type clears it to -1, except in category 4, where one of the two
// types stays chosen. The object selection goes too, so that M and DEL don't act on an object of
// the former type.
void ChooseType(Screen* owner, intptr_t, intptr_t type) {
  FreeView* f = (FreeView*)owner;
  f->SelectedType = f->SelectedType == (int)type && f->Category != 4 ? -1 : (int)type;
  f->SelectedObject = -1;
}

// Affects the next restricted area placed or moved, when PlaceAtCursor packs it into the low two
// flag bits; a circle already in the layout stays as it is until then.
void ChooseMarshal(Screen* owner, intptr_t, intptr_t marshal) { ((FreeView*)owner)->Marshal = (int)marshal; }

// A null or empty entry saves nothing. SaveLayout checks the name itself and reports one it can't
// use.
void SaveNamed(Screen* screen, const char* text, intptr_t) {
  if (text && text[0]) SaveLayout(text, screen);
}

// The entry starts with the current layout name, or with the track's prefix while the layout is
// unnamed. A name needs that prefix to match the mask ChooseLayout searches with.
void AskSaveName(Screen* owner, intptr_t, intptr_t) {
  if (FromEntry()) {
    AddInfoMessage("Can't save layout from entry screen");
    return;
  }
  char prefix[16];
  char mask[64];
  GetLayoutFileMask(mask, sizeof mask, prefix, sizeof prefix);
  Screen::SetChild(owner, AskText(owner, SaveNamed, "Enter name of layout to SAVE", LayoutNameSize - 1, 0,
                                  LayoutName[0] ? LayoutName : prefix, 0, 0, nullptr));
}

// Writes the layout again under its own name. The file then becomes the newest, and LoadChosen
// treats the first of the newest-first list as the default; SaveLayout sets LayoutStatus to 1,
// which removes the button.
void SetAsDefault(Screen* owner, intptr_t, intptr_t) {
  if (FromEntry()) {
    AddInfoMessage("Can't save layout from entry screen");
    return;
  }
  SaveLayout(LayoutName, owner);
}

// The layout files of the configuration, newest first.
FileList Files;
// Copies with static storage, because LoadChosen reads them after ChooseLayout has returned.
char FileNames[MaxShownFiles][64];
const char* FileNamePointers[MaxShownFiles];
// The dialog takes, for each row, the address of a pointer to its text, hence the extra level
// between the names and the slots.
const char* const* FileSlots[MaxShownFiles];

// The row number is also the index into FileNames, which holds no more than MaxShownFiles names,
// so both limits are checked. Row 0 is the newest file and loads as the default. LoadLayout only
// queues the clearing and opens the file; SendLayoutPacket then sends the first batch of records.
void LoadChosen(Screen*, intptr_t, intptr_t index) {
  if (index < 0 || index >= Files.Count || index >= MaxShownFiles) return;
  if (LoadLayout(FileNames[index], index == 0)) {
    StopReplayRecording();
    SendLayoutPacket();
  }
}

void ChooseLayout(Screen* owner, intptr_t, intptr_t) {
  if (FromEntry()) {
    AddInfoMessage("Can't load layout from entry screen");
    return;
  }
  char mask[64];
  GetLayoutFileMask(mask, sizeof mask, nullptr, 0);
  const int n = Files.Scan(mask, 1, 64, nullptr, 0, nullptr);
  // Files beyond the limit are not offered: of 70 found, the 64 newest are shown.
  const int shown = n < MaxShownFiles ? n : MaxShownFiles;
  if (shown <= 0) {
    AddInfoMessage("No layouts saved for this track");
    return;
  }
  for (int i = 0; i < shown; ++i) {
    snprintf(FileNames[i], sizeof FileNames[i], "%s", Files.Entries[i].Name);
    FileNamePointers[i] = FileNames[i];
    FileSlots[i] = &FileNamePointers[i];
  }
  Screen::SetChild(owner, AskChoice(owner, LoadChosen, "Load Layout", FileSlots, shown, 0, 0));
}

// Queues the clear packet instead of touching the world here. The saved file is not changed, and
// status 3 brings up "Save changes". The selection is dropped because the objects it could name
// are about to go.
void ClearAllNow(Screen* owner, intptr_t, intptr_t) {
  FreeView* f = (FreeView*)owner;
  SendLayoutStart();
  StopReplayRecording();
  LayoutStatus = 3;
  f->SelectedType = f->SelectedObject = -1;
}

void AskClearAll(Screen* owner, intptr_t, intptr_t) {
  Screen::SetChild(owner, AskQuestion(owner, ClearAllNow, "Clear all objects from layout?", "", 0, 0, 0));
}

// The new count is held within 1..190 and sent as packet 52, without writing HostRaceLength here.
// At 190 a step of +1 gives 191, which is sent as 190.
void StepLaps(Screen*, intptr_t, intptr_t step) {
  int laps = HostRaceLength + (int)step;
  laps = laps < 1 ? 1 : laps > 190 ? 190 : laps;
  LayoutStatus = 3;
  const uint8_t packet[4] = {52, (uint8_t)laps, 0, 0};
  QueueGamePacket(packet, sizeof packet);
}

const Colour4 MarkerSelected{255, 255, 0, 1}, MarkerPlain{255, 160, 60, 1};
// In screen units, where the visible range is -1..1, so a marker is 0.02 wide and high.
const float MarkerHalf = 0.01f;

// Puts a small textless button over the record's place in the scene. A record with no marker
// position, one that can't be projected, or one whose centre is off the screen gets none. The
// value is the index the callback selects by.
void MarkerButton(FreeView* f, const LayoutObject& r, intptr_t value, int selected, ElementCallback cb) {
  FixedVec at;
  float heading, x, y;
  if (!GetLayoutMarkerPosition(r, &at, &heading) || !ProjectToScreen(at, &x, &y)) return;
  if (x < -1 || x > 1 || y < -1 || y > 1) return;
  AddElement(&f->Head, x - MarkerHalf, y - MarkerHalf, x + MarkerHalf, y + MarkerHalf, value, PtrWord(""), 0, 0,
             EK_BUTTON, selected ? &MarkerSelected : &MarkerPlain, cb);
}

// Turns the heading byte into radians, the inverse of the packing in PlaceAtCursor: 0 gives -pi,
// 64 gives -pi/2, 128 gives 0 and 192 gives pi/2.
float HeadingOf(const LayoutObject& r) { return (float)(r.Heading * (2 * 3.14159265358979) / 256.0 - 3.14159265358979); }

// The index is into the world's whole object list, and only type 4 may be cast to PlacedObject
// below. Clicking the selected object again deselects it but keeps the type and heading taken from
// it.
void SelectObject(Screen* owner, intptr_t, intptr_t index) {
  FreeView* f = (FreeView*)owner;
  const World* w = CurrentWorld;
  if (!w || index < 0 || index >= w->ObjectCount || w->Objects[index]->GetType() != 4) return;
  if (f->SelectedObject == (int)index) {
    f->SelectedObject = -1;
    return;
  }
  const PlacedObject& p = *static_cast<const PlacedObject*>(w->Objects[index]);
  f->SelectedObject = (int)index;
  f->SelectedType = p.DuplicatorIndex;
  f->PlacementHeading = p.HeadingRadians;
  // A non-zero kind is a start or a gate, which passes on its width. An ordinary object instead
  // switches to the category of its type, so that the list along the bottom shows that type as
  // chosen.
  if (GetLayoutObjectKind(&p)) {
    f->PlacementWidth = 2.0f * (float)p.HalfWidth;
  } else if (p.DuplicatorIndex >= 0 && p.DuplicatorIndex < w->DuplicatorCount) {
    const int c = LayoutCategoryOf(w->Duplicators[p.DuplicatorIndex]);
    if (c >= 0) f->Category = c;
  }
}

// Here the index is into LayoutCircles. The stored radius is doubled because PlacementWidth is a
// full width.
void SelectCircle(Screen* owner, intptr_t, intptr_t index) {
  FreeView* f = (FreeView*)owner;
  if (index < 0 || index >= LayoutCircleCount) return;
  if (f->SelectedObject == (int)index) {
    f->SelectedObject = -1;
    return;
  }
  const LayoutObject& r = LayoutCircles[index].Record;
  f->SelectedObject = (int)index;
  f->PlacementWidth = 2.0f * (float)LayoutCircleRadius(r);
  // Only a restricted area has a marshal and a real heading. A route checker keeps its route index
  // in the Heading byte, so that must not be turned into an angle.
  if (IsRestrictedArea(r)) {
    f->SelectedType = 0;
    f->Marshal = r.Flags & 3;
    f->PlacementHeading = HeadingOf(r);
  } else {
    f->SelectedType = 1;
  }
}

// Goes through TheFreeView and not the screen passed in, so an entry made when no free view exists
// does nothing.
void RouteIndexEntered(Screen* screen, const char* text, intptr_t) {
  if (TheFreeView && text) ApplyRouteIndexEntry(TheFreeView, text);
}

void AskRouteIndex(Screen* owner, intptr_t, intptr_t) {
  char prompt[64];
  snprintf(prompt, sizeof prompt, "Enter new value for %s", "route index");
  Screen::SetChild(owner, AskText(owner, RouteIndexEntered, prompt, 16, 0, "", 0, 0, nullptr));
}

void KeyHelp(int edit, float y) {
  const float x0 = -0.98f, x1 = -0.5f;
  if (edit) {
    Label(x0, y += RowHeight, x1, "edit keys", &TitleGrey);
    for (const char* line : {"O - object", "S - start position", "F - finish line", "1 / 2 / 3 - checkpoint",
                             "< / > - rotate", "W / E - width", "DEL - delete", "M - move / modify",
                             "C - clear selections"})
      Label(x0, y += RowHeight, x1, line);
  }
  Label(x0, y += RowHeight, x1, "keys", &TitleGrey);
  for (const char* line : {"V / TAB - change view", "right mouse - rotate", "left mouse - move", "CTRL + arrow - height",
                           "CTRL + arrow - roll", "arrow keys - move", "SPACE - hide / show", "ESC - exit"}) {
    // The roll line is left out while the place option is set. It is found by its text, so the
    // string here must stay equal to the one in the list.
    if (!strcmp(line, "CTRL + arrow - roll") && (FreeViewOptions & FreePlaceObjects)) continue;
    Label(x0, y += RowHeight, x1, line);
  }
}

}  // namespace

void BuildFreeViewPanels(FreeView* f) {
  // The slots are used again from the start, which overwrites the texts of the frame before.
  TextUsed = 0;
  // The option bit outlives a free view, so it counts only together with the permission to edit
  // and outside replay playback.
  const int placing = f->EditAllowed && (FreeViewOptions & FreePlaceObjects) && !IsReplayPlayback();
  // The options, top right.
  const float x0 = 0.45f, x1 = 0.98f;
  float y = -0.95f;
  const int high = FreeViewMode == 1;
  const int following = (FreeViewOptions & FreeFollowCar) != 0;
  Label(x0, y, x1, Format(high ? "Move speed (high) %.1f m/s :" : "Move speed (low) %.1f m/s :",
                          FreeViewSpeeds[high][following]));
  // The addition happens inside the argument, so each row moves y on and the next one continues
  // from there. An added row pushes those after it down.
  Label(x0, y += RowHeight, x1, Format("Height %.1f m :", FreeViewHeight));
  Label(x0, y += RowHeight, x1, Format("Roll %.1f\xB0 :", f->Roll * 57.29578f));
  Label(x0, y += RowHeight, x1, Format("Field of view %.1f\xB0 :", Config::EditorFOV));
  Button(f, x0, y += RowHeight, x1, Join("Hide Keys : ", (FreeViewOptions & FreeHideKeys) ? "yes" : "no"), FreeHideKeys,
         ToggleOption);
  if (f->EditAllowed && !IsReplayPlayback()) {
    Button(f, x0, y += RowHeight, x1, Join("Place objects : ", placing ? "yes" : "no"), FreePlaceObjects, ToggleOption);
    if (placing) {
      Label(x0, y += RowHeight, x1, Format("Checkpoint width %.0f m :", f->PlacementWidth));
      Label(x0, y += RowHeight, x1, Format("Heading %.1f\xB0 :", f->PlacementHeading * 57.29578f));
    }
  }
  if (placing) {
    // The layout panel.
    y += 2 * RowHeight;
    const int records = CountLayoutRecords();
    Label(x0, y += RowHeight, x1, LayoutName[0] ? LayoutName : "[unnamed]");
    Label(x0, y += RowHeight, x1, records ? Format("objects : %.0f", records) : "[empty]");
    // Status 2 offers to make a loaded layout the default, status 3 to save edits; with 0 or 1
    // neither button takes up a row.
    if (LayoutStatus == 2) Button(f, x0, y += RowHeight, x1, "Set as default", 0, SetAsDefault);
    if (LayoutStatus == 3) Button(f, x0, y += RowHeight, x1, "Save changes", 0, AskSaveName);
    Button(f, x0, y += RowHeight, x1, "Load layout", 0, ChooseLayout);
    Button(f, x0, y += RowHeight, x1, "Options", 0, nullptr);
    Button(f, x0, y += RowHeight, x1, "Clear all", 0, AskClearAll);
    // The laps row appears only when the layout has a start position. A setting of 0 or less shows
    // "error" instead of a number.
    if (LayoutHasStartPosition()) {
      y += RowHeight;
      const int laps = GetSettingLaps();
      Button(f, x0, y, x0 + 0.08f, "-", -1, StepLaps);
      Label(x0 + 0.1f, y, x1 - 0.1f, laps > 0 ? Format("laps : %.0f", laps) : "error");
      Button(f, x1 - 0.08f, y, x1, "+", 1, StepLaps);
    }
    // A button at every object of the category's kind.
    if (f->Category == 4) {
      for (int i = 0; i < LayoutCircleCount; ++i)
        MarkerButton(f, LayoutCircles[i].Record, i, f->SelectedObject == i, SelectCircle);
    } else if (const World* w = CurrentWorld) {
      for (int i = 0; i < w->AddedObjectCount; ++i) {
        // Added objects are the last ones in the world's list. With 500 objects of which 20 are
        // added, the first added one has index 480, and SelectObject expects that index.
        const int index = w->ObjectCount - w->AddedObjectCount + i;
        LayoutObject r{};
        PackLayoutObject(&r, *GetAddedObject(i));
        MarkerButton(f, r, index, f->SelectedObject == index, SelectObject);
      }
    }
    // Categories and the types of the current one, along the bottom.
    float by = 0.8f;
    // Buttons 0.18 wide at a spacing of 0.2: the first starts at -0.98 and the fifth ends at 0.
    for (int c = 0; c < 5; ++c)
      Button(f, -0.98f + 0.2f * c, by, -0.8f + 0.2f * c, CategoryNames[c], c, ChooseCategory, f->Category == c);
    by += RowHeight;
    if (f->Category == 4) {
      Button(f, -0.98f, by, -0.6f, "Restricted area", 0, ChooseType, f->SelectedType == 0);
      Button(f, -0.58f, by, -0.2f, "Route checker", 1, ChooseType, f->SelectedType == 1);
      // The selection can be one past the last circle while a new one is still queued, so it is
      // checked before the record is read. The number shown is the record's Heading byte.
      if (f->SelectedType == 1 && f->SelectedObject >= 0 && f->SelectedObject < LayoutCircleCount)
        Button(f, -0.18f, by, 0.2f, Format("route index : %.0f", LayoutCircles[f->SelectedObject].Record.Heading), 0,
               AskRouteIndex);
      if (f->SelectedType == 0)
        for (int m = 0; m < 4; ++m)
          Button(f, -0.98f + 0.25f * m, by + RowHeight, -0.75f + 0.25f * m, MarshalNames[m], m, ChooseMarshal,
                 f->Marshal == m);
    } else if (const World* w = CurrentWorld) {
      float bx = -0.98f;
      for (int i = 0; i < w->DuplicatorCount; ++i) {
        // The button carries the index among all the world's duplicators, not its place in the
        // filtered list, since SelectedType is compared with that index.
        if (LayoutCategoryOf(w->Duplicators[i]) != f->Category) continue;
        Button(f, bx, by, bx + 0.3f, DuplicatorName(w->Duplicators[i]), i, ChooseType, f->SelectedType == i);
        bx += 0.32f;
        // Six buttons fit in a row, starting at -0.98, -0.66, -0.34, -0.02, 0.30 and 0.62; the
        // next would start at 0.94 and goes to a new row.
        if (bx > 0.7f) bx = -0.98f, by += RowHeight;
      }
    }
  }
  // The edit keys are listed wherever editing is allowed, even while placing is switched off.
  if (!(FreeViewOptions & FreeHideKeys)) KeyHelp(f->EditAllowed, -0.95f);
}

void FreeViewLayoutSendStatus() {
  // PendingLayoutObjects falls with each packet sent, so the label disappears once the last batch
  // has been queued.
  if (PendingLayoutObjects > 0) AddElement(nullptr, -0.2f, -0.1f, 0.2f, -0.05f, 0, PtrWord("Loading"), 0, 0, EK_LABEL,
                                           &TextSelected, nullptr);
}

// Returns 1 when the checker has the typed index, 0 when nothing valid is selected or the entry is
// refused.
int ApplyRouteIndexEntry(FreeView* f, const char* text) {
  if (f->SelectedObject < 0 || f->SelectedObject >= LayoutCircleCount) return 0;
  // Taken as a copy, because the remove packet needs the record exactly as it stands in the layout
  // while the new one differs in its index.
  const LayoutObject old = LayoutCircles[f->SelectedObject].Record;
  if (IsRestrictedArea(old)) return 0;
  char* end = nullptr;
  const long value = strtol(text, &end, 10);
  const int count = CountRouteCheckers();
  // With 5 checkers 0..4 is accepted. Text without a leading number leaves end at the start and is
  // refused, while "3abc" is read as 3.
  if (end == text || value < 0 || value > count - 1) {
    char message[64];
    snprintf(message, sizeof message, "Index must be between 0 and %d", count - 1);
    AddInfoMessage(message);
    return 0;
  }
  // The same index again succeeds without packets and without marking the layout as changed.
  if (value == old.Heading) return 1;
  LayoutObject now = old;
  now.Heading = (uint8_t)value;
  // The record has no edit in place, so the old one is removed first and the new one added after
  // it.
  QueueLayoutEdit(1, &old);
  QueueLayoutEdit(0, &now);
  LayoutStatus = 3;
  return 1;
}
