// The mouse on the element list: clicks, drags of sliders and lists, the
// wheel, typed slider values and copy and paste of values.
#include <cmath>
#include <cstdio>

#include "frame/globals.h"
#include "graphics/d3d_device.h"
#include "sound/interface_sound.h"
#include "ui/colours.h"
#include "ui/dialogs.h"
#include "ui/language.h"
#include "ui/menu_rows.h"
#include "ui/ui_elements.h"

// Turns mouse events into clicks, drags and changed values on the element list. HandleElementMouse
// is the entry: a running drag gets the event first, then the wheel, then the elements under the
// mouse from last to first. A button acts on release, if the press recorded in ElementPress began
// on the same element. Sliders and lists act on the press and write straight through the element's
// Value pointer. ElementDrag holds the running drag and also the target of a slider value typed in
// the text dialog.
static const float kPi = 3.14159265f;

// Maps pixels to -1..1 across the display: at a width of 1920, pixel 0 gives -1 and pixel 1440
// gives 0.5. With three screens the range is -3..3. A display without width gives 0.
float MouseScreenX(int pixelX) {
  float half = (float)DisplayWidth / 2;
  float x = half > 0 ? ((float)pixelX - half) / half : 0;
  return TripleScreenFlag ? x * 3 : x;
}

// Runs from -1 at the top to 1 at the bottom and is not widened for three screens.
float MouseScreenY(int pixelY) {
  float half = (float)DisplayHeight / 2;
  return half > 0 ? ((float)pixelY - half) / half : 0;
}

static int Contains(const UIElement& e, float x, float y) { return x >= e.X0 && x <= e.X1 && y >= e.Y0 && y <= e.Y1; }

static int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// Puts back the value from before the drag and returns 1 if one was running. A list drag, state 4,
// keeps the position it has scrolled to. The state is cleared before the callback, so the callback
// already finds no drag in progress.
int CancelElementDrag() {
  ElementDragState& d = ElementDrag;
  if (d.State == 0) return 0;
  if (d.Value) {
    if (d.State == 1) *(float*)d.Value = d.StartFloat;
    if (d.State == 2) *(uint8_t*)d.Value = (uint8_t)d.StartInt;
    if (d.State == 3) *(uint16_t*)d.Value = (uint16_t)d.StartInt;
  }
  d.State = 0;
  if (d.Callback) d.Callback(d.Owner, 0, 0);
  return 1;
}

// The display is 2 units wide, or 6 with three screens, hence the factors. An element 0.5 wide on
// 1920 pixels is 480 pixels long.
static float PixelLength(const UIElement& e) {
  return (e.X1 - e.X0) * (float)DisplayWidth * (TripleScreenFlag ? 1.0f / 6 : 0.5f);
}

// Records what the drag states have in common. The caller adds the start value and limits
// afterwards, since those depend on the kind.
static void BeginDrag(const UIElement& e, int state, const MouseEvent& m) {
  ElementDragState& d = ElementDrag;
  d.State = state;
  d.Value = (void*)e.Value;
  d.PixelLength = PixelLength(e);
  d.StartX = d.LastX = m.X;
  d.StartY = m.Y;
  d.Callback = e.Callback;
  d.Owner = e.Owner;
  d.Kind = e.Kind;
}

// The slider's range and value into the drag record (also the target of a typed value).
static void TargetFloat(const UIElement& e) {
  ElementDragState& d = ElementDrag;
  d.Value = (void*)e.Value;
  d.Min = WordFloat(e.Text);
  d.Max = WordFloat(e.Param1);
  d.Step = StepFromFormat((const char*)e.Param2, e.Kind);
  d.Callback = e.Callback;
  d.Owner = e.Owner;
  d.Kind = e.Kind;
}

// The range in stored units. For a byte slider Text and Param1 are the range shown to the user, so
// the raw one comes from Extra2 and Extra3.
static void IntRange(const UIElement& e, int* lo, int* hi) {
  if (e.Kind == EK_BYTE_BAR) *lo = (int)e.Text, *hi = (int)e.Param1;
  else if (e.Kind == EK_BYTE_SLIDER) *lo = e.Extra2, *hi = e.Extra3;
  else if (e.Extra1) *lo = 0, *hi = 65534;
  else *lo = (int)std::lround(WordFloat(e.Text)), *hi = (int)std::lround(WordFloat(e.Param1));
}

// The width read must match the kind: two bytes for a short slider, one for the others. Callers
// check Value for null first.
static int ReadInt(const UIElement& e) {
  return e.Kind == EK_SHORT_SLIDER ? *(uint16_t*)e.Value : *(uint8_t*)e.Value;
}
static void WriteInt(const UIElement& e, int v) {
  if (e.Kind == EK_SHORT_SLIDER) *(uint16_t*)e.Value = (uint16_t)v;
  else *(uint8_t*)e.Value = (uint8_t)v;
}

static int RunDrag(const MouseEvent& m) {
  ElementDragState& d = ElementDrag;
  // The right button abandons the drag and restores the value; letting go of the left one below
  // keeps it.
  if (m.Right) {
    CancelElementDrag();
    return 1;
  }
  if (!m.Left) {
    d.State = 0;
    return 0;
  }
  if (d.State == 4) {
    if (d.PixelHeight > 0 && d.Value) {
      // Dragging by the thumb's own height scrolls one page. With 10 visible rows and a thumb of
      // 100 pixels, 50 pixels move 5 rows from the start position.
      int rows = (int)((float)(m.Y - d.StartY) * (float)d.Visible / d.PixelHeight);
      if (rows != 0) *(int*)d.Value = Clamp(d.StartInt + rows, 0, d.Total - d.Visible > 0 ? d.Total - d.Visible : 0);
    }
    return d.State;
  }
  // Sliders follow horizontal movement only.
  if (m.X == d.LastX || !d.Value) return d.State;
  d.LastX = m.X;
  int dx = m.X - d.StartX;
  int changed = 0;
  if (d.State == 1) {
    // The value is worked out from the start of the drag, not from the last event, so rounding
    // does not add up. On a bar of 200 pixels for 0 to 10, a start at 4 and a move of 50 pixels
    // give 6.5 before snapping.
    float v = d.PixelLength > 0 ? SnapValue(d.Min, d.StartFloat + (d.Max - d.Min) * (float)dx / d.PixelLength, d.Max)
                                : d.StartFloat;
    changed = v != *(float*)d.Value;
    *(float*)d.Value = v;
  } else {
    int length = (int)d.PixelLength;
    // The same in whole numbers, with the fraction cut off: 30 pixels on a 200 pixel bar for 0 to
    // 100 add 15. A bar shorter than one pixel keeps the start value.
    int v = d.StartInt + (length > 0 ? dx * (d.MaxInt - d.MinInt) / length : 0);
    v = Clamp(v, d.MinInt, d.MaxInt);
    if (d.State == 2) {
      changed = v != *(uint8_t*)d.Value;
      *(uint8_t*)d.Value = (uint8_t)v;
    } else {
      changed = v != *(uint16_t*)d.Value;
      *(uint16_t*)d.Value = (uint16_t)v;
    }
  }
  // The callback runs only when the stored value really changed, not for each mouse move.
  if (changed && d.Callback) d.Callback(d.Owner, 0, 0);
  return d.State;
}

// The answer arrives later through onResult, so the caller fills ElementDrag with the target
// first. The format must take one floating-point number.
static void AskSliderValue(const UIElement& e, float shown, ResultCallback onResult, intptr_t userValue) {
  const char* format = (const char*)e.Param2;
  char value[64], prompt[128];
  snprintf(value, sizeof value, format, shown);
  snprintf(prompt, sizeof prompt, Text(T_3a_newvalfx), value);
  AskText(e.Owner, onResult, prompt, 16, userValue, nullptr, 0, 0, nullptr);
}

// Kinds 21 to 23. Always takes the event.
static int FloatSliderEvent(const UIElement& e, const MouseEvent& m) {
  if (!e.Value) return 1;
  float* value = (float*)e.Value;
  if (m.Press == 1) {
    // TargetFloat has to supply the range, because BeginDrag does not set it and RunDrag needs it.
    TargetFloat(e);
    BeginDrag(e, 1, m);
    ElementDrag.StartFloat = *value;
  } else if (m.Press == 2) {
    if (e.Param2 && e.Owner) {
      TargetFloat(e);
      // The prompt shows the user's unit: thousands for EK_FLOAT_SLIDER_K, so 12000 shows as 12,
      // and degrees for an angle held in radians.
      float shown = e.Kind == EK_FLOAT_SLIDER_K ? *value * 0.001f : e.Kind == EK_ANGLE_SLIDER ? *value * 180 / kPi : *value;
      AskSliderValue(e, shown, EnterFloatValue, e.Kind);
    }
  } else if (m.Press == 6) {
    CopiedFloatValue = *value;
  } else if (m.Press == 10) {
    // Loads this slider's range so that a value copied from another slider is fitted to it. The
    // drag state is not touched, so no drag starts.
    TargetFloat(e);
    *value = SnapValue(ElementDrag.Min, CopiedFloatValue, ElementDrag.Max);
    if (e.Callback) e.Callback(e.Owner, 10, 0);
  }
  return 1;
}

// Kinds 24 to 26; 1 when the event was taken, 0 when it passes on.
static int IntSliderEvent(const UIElement& e, const MouseEvent& m) {
  // A byte bar returns 0 in all cases, even after starting a drag, so the event also reaches the
  // elements under it. The sliders keep the event even without a value.
  if (!e.Value) return e.Kind != EK_BYTE_BAR;
  int lo, hi;
  IntRange(e, &lo, &hi);
  if (m.Press == 1) {
    BeginDrag(e, e.Kind == EK_SHORT_SLIDER ? 3 : 2, m);
    ElementDrag.StartInt = ReadInt(e);
    ElementDrag.MinInt = lo;
    ElementDrag.MaxInt = hi;
  } else if (m.Press == 6) {
    CopiedIntValue = ReadInt(e);
  } else if (m.Press == 10) {
    // Limiting comes before the store in the narrower type: 300 copied from a short slider becomes
    // 255 on a byte slider from 0 to 255.
    WriteInt(e, Clamp(CopiedIntValue, lo, hi));
    if (e.Callback) e.Callback(e.Owner, 10, 0);
  } else if (m.Press == 2 && e.Kind != EK_BYTE_BAR && e.Param2 && e.Owner) {
    ElementDragState& d = ElementDrag;
    TargetFloat(e);
    // The raw range goes along with the shown one. A raw 40 in 0 to 200 with a shown range of 0 to
    // 50 is offered as 10; an empty raw range shows the minimum.
    d.ByteMin = e.Extra2, d.ByteMax = e.Extra3, d.FullRange = e.Extra1;
    float v = (float)ReadInt(e), shown = v;
    if (e.Kind == EK_BYTE_SLIDER)
      shown = e.Extra3 != e.Extra2 ? d.Min + (d.Max - d.Min) * (v - e.Extra2) / (float)(e.Extra3 - e.Extra2) : d.Min;
    else if (e.Extra1)
      shown = d.Min + (d.Max - d.Min) * v / 65535;
    AskSliderValue(e, shown, e.Kind == EK_BYTE_SLIDER ? EnterByteValue : EnterShortValue, 0);
  }
  return e.Kind != EK_BYTE_BAR;
}

static void StartListDrag(const UIElement& e, const MouseEvent& m) {
  if (!e.Value) return;
  int visible = (int)(e.Param1 - e.Text), total = (int)e.Param2;
  if (total <= 0) return;
  BeginDrag(e, 4, m);
  ElementDrag.StartInt = *(int*)e.Value;
  ElementDrag.Visible = visible;
  ElementDrag.Total = total;
  // The height of the thumb in pixels, with 0.5 because the display is 2 units high. A list 0.8
  // high showing 10 of 40 rows on 1000 pixels gives 100.
  ElementDrag.PixelHeight = (e.Y1 - e.Y0) * ((float)visible * 0.5f / (float)total) * (float)DisplayHeight;
}

// Moves one row and stops at either end: 12 rows with 10 visible scroll no further than first row
// 2. A list that fits does not move down.
static void ScrollList(const UIElement& e, int up) {
  if (!e.Value) return;
  int* first = (int*)e.Value;
  int visible = (int)(e.Param1 - e.Text), total = (int)e.Param2;
  if (up) *first = *first - 1 < 0 ? 0 : *first - 1;
  else if (*first + 1 <= total - visible) *first += 1;
}

// A gear or final-drive word: shown and driven as v x 7 / 65535 + 0.5, one
// step 0.001 of that ratio; stored at most 65534 (what setup files hold).
static void StepScaledShort(uint16_t* value, int step) {
  // Works in whole thousandths, so repeated steps stay on the grid. From 0 the ratio is 0.5, or
  // 500; a step of 10 gives 0.51, stored as 94.
  long n = std::lround((0.5 + *value * 7.0 / 65535) * 1000) + step;
  double f = (double)n * 0.001;
  if (f < 0.5) f = 0.5;
  if (f > 7.5) f = 7.5;
  const long v = std::lround((f - 0.5) * 65535 / 7);
  *value = (uint16_t)(v > 65534 ? 65534 : v);
}

// One step up to the limit or down to it.
static int StepWithin(int n, int step, int limit, int up) {
  // Only the end in the direction of the step is checked: 250 plus 10 with a limit of 255 gives
  // 255.
  if (up) return n + step > limit ? limit : n + step;
  return n - step < limit ? limit : n - step;
}

static void Notify(const UIElement& e) {
  if (e.Callback) e.Callback(e.Owner, 0, 0);
}

// The click behaviour of the kinds that take clicks.
static void Click(const UIElement& e, int press) {
  ElementCallback cb = e.Callback;
  // The low two bits tell the button, so 2, 6 and 10 all count as right and step ten times as far.
  int right = (press & 3) == 2;
  int step = right ? 10 : 1;
  switch (e.Kind) {
    case EK_BUTTON: case EK_CHECK: case EK_VERTICAL: case EK_GLYPH:
      if (cb) cb(e.Owner, press, e.Value);
      break;
    case EK_TEXT_FIELD: case EK_PASSWORD_FIELD:
      EditTextField(e.Owner, (int)e.Param1, (char*)e.Value, (const char*)e.Param2, e.Kind == EK_TEXT_FIELD ? 0 : 2);
      break;
    case EK_CYCLE: case EK_TOGGLE: case EK_CHOICE:
      if (cb) cb(e.Owner, e.Param1, e.Value);
      // Param2 holds a second callback, run after the first has had its chance to change the
      // value.
      if (e.Param2) ((ElementCallback)e.Param2)(e.Owner, 0, 0);
      break;
    case EK_BYTE_UP: case EK_BYTE_DOWN: {
      if (!e.Value) break;
      uint8_t* v = (uint8_t*)e.Value;
      int n = StepWithin(*v, step, (int)e.Param2, e.Kind == EK_BYTE_UP);
      // A result that does not fit the type is dropped and the old value stays, though the
      // callback is still told.
      if (n >= 0 && n <= 255) *v = (uint8_t)n;
      Notify(e);
      break;
    }
    case EK_SHORT_UP: case EK_SHORT_DOWN: {
      if (!e.Value) break;
      uint16_t* v = (uint16_t*)e.Value;
      // A nonzero Param1 selects the ratio steps, which have their own limits and ignore Param2.
      if (e.Param1) {
        StepScaledShort(v, e.Kind == EK_SHORT_UP ? step : -step);
      } else {
        int n = StepWithin(*v, step, (int)e.Param2, e.Kind == EK_SHORT_UP);
        if (n >= 0 && n <= 65535) *v = (uint16_t)n;
      }
      Notify(e);
      break;
    }
    case EK_FLOAT_UP: case EK_FLOAT_DOWN: {
      if (!e.Value) break;
      float* v = (float*)e.Value;
      float s = WordFloat(e.Param1), limit = WordFloat(e.Param2);
      if (s > 0) {
        // Rounds to a multiple of the step before moving: 0.26 with a step of 0.1 goes up to 0.4.
        // A step of 0 or less changes nothing.
        float n = (std::round(*v / s) + (e.Kind == EK_FLOAT_UP ? step : -step)) * s;
        *v = e.Kind == EK_FLOAT_UP ? (n > limit ? limit : n) : (n < limit ? limit : n);
      }
      Notify(e);
      break;
    }
    case EK_LIST_UP: case EK_LIST_DOWN:
      ScrollList(e, e.Kind == EK_LIST_UP);
      break;
    case EK_INT_DISPLAY: case EK_FLOAT_DISPLAY:
      if (cb) cb(e.Owner, press, e.Param1);
      break;
    default:  // hot spots, buttons with a number, labels, help links, colour rectangles, times, flags
      if (cb) cb(e.Owner, e.Param1, e.Value);
      break;
  }
}

// The first wheel area in the list that contains the mouse wins, whereas clicks search from the
// end.
static int Wheel(const MouseEvent& m, float x, float y) {
  for (int i = 0; i < ElementCount; ++i) {
    const UIElement& e = ElementList[i];
    if (e.Kind != EK_WHEEL_AREA || !Contains(e, x, y)) continue;
    ScrollList(e, m.Wheel == 1);
    return 1;
  }
  return 0;
}

int HandleElementMouse(Screen*, MouseEvent* event) {
  if (ExitState != 0 || DedicatedMode >= 2 || !event) return 0;
  const MouseEvent& m = *event;
  // A running drag takes the event before any hit test, so it goes on when the mouse leaves the
  // slider.
  if (ElementDrag.State) return RunDrag(m);
  if (!m.Press && !m.Release && !m.Wheel) return 0;
  float x = MouseScreenX(m.X), y = MouseScreenY(m.Y);
  if (m.Wheel && Wheel(m, x, y)) return 1;
  if (!m.Press && !m.Release) return 0;
  // Later elements are drawn over earlier ones, so the search runs backwards to meet the topmost
  // first.
  for (int i = ElementCount - 1; i >= 0; --i) {
    const UIElement& e = ElementList[i];
    if (!Contains(e, x, y)) continue;
    switch (e.Kind) {
      case EK_FLOAT_SLIDER: case EK_FLOAT_SLIDER_K: case EK_ANGLE_SLIDER:
        return FloatSliderEvent(e, m);
      case EK_BYTE_BAR: case EK_BYTE_SLIDER: case EK_SHORT_SLIDER:
        if (IntSliderEvent(e, m)) return 1;
        continue;
      case EK_LIST_BODY:
        if (m.Press == 1) StartListDrag(e, m);
        // The search goes on, so the elements under a list body still get the press.
        continue;
      case EK_WHEEL_AREA:
        continue;
      case EK_SWATCH: {
        Colour4* c = (Colour4*)e.Colour;
        if (m.Press == 6 && c) {
          // Packed with red in the low byte: red 0x10, green 0x20, blue 0x30 give 0x302010. The
          // paste below unpacks the same order. Other presses on a swatch pass to the elements
          // under it.
          CopiedColourValue = (uint32_t)c->R | (uint32_t)c->G << 8 | (uint32_t)c->B << 16;
          return 1;
        }
        if (m.Press == 10 && c) {
          c->R = (uint8_t)CopiedColourValue, c->G = (uint8_t)(CopiedColourValue >> 8), c->B = (uint8_t)(CopiedColourValue >> 16);
          if (e.Callback) e.Callback(e.Owner, 10, 0);
          return 1;
        }
        continue;
      }
      default:
        break;
    }
    // An element without an owner lets the mouse through to what lies beneath.
    if (!e.Owner) continue;
    if (m.Press) {
      PlayInterfaceSound(0);
      ElementPress = m.Press;
      ElementPressX = x;
      ElementPressY = y;
      return 1;
    }
    int press = ElementPress;
    // The press is cleared before Click runs, so a callback that opens another screen leaves no
    // old press behind. A release on a different element than the press is taken without a click.
    ElementPress = 0;
    if (!press || !Contains(e, ElementPressX, ElementPressY)) return 1;
    Click(e, press);
    return 1;
  }
  // A release that no element took also ends the press, so it cannot pair with a later release.
  if (m.Release) ElementPress = 0;
  ResetElements();
  return 0;
}
