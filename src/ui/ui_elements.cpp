/*
 * Fills the per-frame list of interface elements and stores numbers the user types for a slider.
 * ResetElements empties the list, and the Add functions then put entries in through Append. The
 * Enter functions take their target variable, range and callback from ElementDrag, so that state
 * must still describe the slider when the text arrives. They check the number, convert it to the
 * stored form and then notify the owner.
 */
#include "ui/ui_elements.h"

#include <cmath>
#include <cstring>

#include "frame/text_helpers.h"
#include "ui/dialogs.h"
#include "ui/font.h"
#include "ui/language.h"

UIElement ElementList[ElementLimit];
int ElementCount = 0;
int BackButtonShown = 0;
int ElementPress = 0;
float ElementPressX = 0, ElementPressY = 0;
int ElementsOverMessages = 0;
float CopiedFloatValue = 0;
int CopiedIntValue = 0;
uint32_t CopiedColourValue = 0;
ElementDragState ElementDrag = {};

static const float kPi = 3.14159265f;

// Old entries stay in the array until Append overwrites them. The press and drag state is left
// alone, so both last across the rebuilding of the list.
void ResetElements() {
  ElementCount = 0;
  BackButtonShown = 0;
}

// Returns null once all 768 slots are used, so callers must test the result before setting extra
// fields. The slot is cleared first, as it still holds an element of an earlier frame.
static UIElement* Append(Screen* owner, float x0, float y0, float x1, float y1, intptr_t value, intptr_t text,
                         intptr_t param1, intptr_t param2, int kind, const Colour4* colour, ElementCallback callback,
                         int page) {
  if (ElementCount >= ElementLimit) return nullptr;
  UIElement& e = ElementList[ElementCount++];
  e = UIElement{};
  e.X0 = x0, e.Y0 = y0, e.X1 = x1, e.Y1 = y1;
  e.Value = value, e.Text = text, e.Param1 = param1, e.Param2 = param2;
  e.Kind = (uint8_t)kind;
  e.PageIndex = (uint8_t)page;
  e.Colour = colour;
  e.Owner = owner;
  e.Callback = callback;
  return &e;
}

UIElement* AddElement(Screen* owner, float x0, float y0, float x1, float y1, intptr_t value, intptr_t text,
                      intptr_t param1, intptr_t param2, int kind, const Colour4* colour, ElementCallback callback) {
  return Append(owner, x0, y0, x1, y1, value, text, param1, param2, kind, colour, callback, TranslationCodePage);
}

UIElement* AddElementLatin(Screen* owner, float x0, float y0, float x1, float y1, intptr_t value, intptr_t text,
                           intptr_t param1, intptr_t param2, int kind, const Colour4* colour,
                           ElementCallback callback) {
  return Append(owner, x0, y0, x1, y1, value, text, param1, param2, kind, colour, callback, 0);
}

UIElement* AddSliderElement(Screen* owner, float x0, float y0, float x1, float y1, intptr_t value, float min,
                            float max, const char* format, int fullRange, const Colour4* colour,
                            ElementCallback callback) {
  // The limits travel as float bits in Text and Param1, and the format pointer in Param2.
  UIElement* e = AddElement(owner, x0, y0, x1, y1, value, FloatWord(min), FloatWord(max), PtrWord(format),
                            EK_SHORT_SLIDER, colour, callback);
  if (e) e->Extra1 = (uint8_t)(fullRange ? 1 : 0);
  return e;
}

UIElement* AddByteSliderElement(Screen* owner, float x0, float y0, float x1, float y1, intptr_t value, float min,
                                float max, const char* format, int byteMin, int byteMax, const Colour4* colour,
                                ElementCallback callback) {
  UIElement* e = AddElement(owner, x0, y0, x1, y1, value, FloatWord(min), FloatWord(max), PtrWord(format),
                            EK_BYTE_SLIDER, colour, callback);
  if (e) {
    // Each end is kept in 8 bits, so byteMin and byteMax must lie in 0..255.
    e->Extra2 = (uint8_t)byteMin;
    e->Extra3 = (uint8_t)byteMax;
  }
  return e;
}

// Multiples of the step count from zero, not from min, and clamping comes last. With step 0.1 and
// min 0.25, 0.22 rounds to 0.2 and ends at 0.25. Step 0 turns rounding off.
float SnapValue(float min, float value, float max) {
  float step = ElementDrag.Step;
  if (step != 0) value = std::round(value / step) * step;
  if (value < min) value = min;
  if (value > max) value = max;
  return value;
}

// Reads one digit straight after "%.": "%.2f" gives 0.01, or 10 for the thousands kind. Other
// forms, such as "%5.2f", give 0.
float StepFromFormat(const char* format, int kind) {
  if (!format) return 0;
  const char* p = strchr(format, '%');
  if (!p || p[1] != '.' || p[2] < '0' || p[2] > '9') return 0;
  float step = std::pow(10.0f, -(float)(p[2] - '0'));
  if (kind == EK_FLOAT_SLIDER_K) step *= 1000;
  if (kind == EK_ANGLE_SLIDER) step *= kPi / 180;
  return step;
}

// The typed number, or 0 with the too-low or too-high message shown.
static int TypedValue(Screen* owner, const char* text, float scale, float* out) {
  // Empty input changes nothing and shows no message.
  if (!text || !text[0]) return 0;
  // Scaled before the check, because Min and Max are in stored units.
  float v = ParseFloatComma(text) * scale;
  if (v < ElementDrag.Min) {
    ShowMessage(owner, Text(T_3a_valtoolo));
    return 0;
  }
  if (v > ElementDrag.Max) {
    ShowMessage(owner, Text(T_3a_valtoohi));
    return 0;
  }
  *out = v;
  return 1;
}

static void NotifyDragOwner(Screen* owner) {
  if (ElementDrag.Callback) ElementDrag.Callback(owner, 0, 0);
}

void EnterFloatValue(Screen* owner, const char* text, intptr_t kind) {
  // Typed thousands and degrees become stored units: 0.5 gives 500, and 90 degrees gives about
  // 1.571.
  float scale = kind == EK_FLOAT_SLIDER_K ? 1000.0f : kind == EK_ANGLE_SLIDER ? kPi / 180 : 1.0f;
  float v;
  if (!ElementDrag.Value || !TypedValue(owner, text, scale, &v)) return;
  *(float*)ElementDrag.Value = SnapValue(ElementDrag.Min, v, ElementDrag.Max);
  NotifyDragOwner(owner);
}

void EnterByteValue(Screen* owner, const char* text, intptr_t) {
  float v;
  if (!ElementDrag.Value || !TypedValue(owner, text, 1, &v)) return;
  float range = ElementDrag.Max - ElementDrag.Min;
  // With Min 0, Max 100 and bytes 0..200, typing 25 gives 0.25 and stores 50. An empty range
  // stores ByteMin.
  float f = range != 0 ? (v - ElementDrag.Min) / range : 0;
  *(uint8_t*)ElementDrag.Value =
      (uint8_t)std::lround(f * (float)(ElementDrag.ByteMax - ElementDrag.ByteMin) + (float)ElementDrag.ByteMin);
  NotifyDragOwner(owner);
}

void EnterShortValue(Screen* owner, const char* text, intptr_t) {
  float v;
  if (!ElementDrag.Value || !TypedValue(owner, text, 1, &v)) return;
  // With FullRange and limits 0 and 1, typing 0.5 gives 32767.5 and stores 32768. Without
  // FullRange the typed number itself is rounded.
  float range = ElementDrag.Max - ElementDrag.Min;
  // A mapped value is stored as the ratio steps do: at most 65534.
  long n = ElementDrag.FullRange ? (range != 0 ? std::lround((v - ElementDrag.Min) * 65535 / range) : 0)
                                 : std::lround(v);
  if (n < 0) n = 0;
  if (n > (ElementDrag.FullRange ? 65534 : 65535)) n = ElementDrag.FullRange ? 65534 : 65535;
  *(uint16_t*)ElementDrag.Value = (uint16_t)n;
  NotifyDragOwner(owner);
}
