// The immediate-mode interface element list, rebuilt every frame: buttons,
// labels, fields, sliders, steppers, lists, check boxes and colour swatches.
// Coordinates are screen units, -1 (left, top) to +1 (right, bottom).
#pragma once
#include <cstdint>
#include <cstring>

#include "frame/screen.h"

struct Colour4;

// Callbacks receive (owner, a, b) as each kind passes them; a pointer to the
// changed variable travels as a word.
typedef void (*ElementCallback)(Screen* owner, intptr_t a, intptr_t b);

// The element fields hold, by kind, an int, a float, a pointer or an ARGB
// colour; floats travel in the low 32 bits.
inline intptr_t FloatWord(float f) {
  uint32_t bits;
  memcpy(&bits, &f, 4);
  return (intptr_t)bits;
}
inline float WordFloat(intptr_t word) {
  uint32_t bits = (uint32_t)word;
  float f;
  memcpy(&f, &bits, 4);
  return f;
}
inline intptr_t PtrWord(const void* p) { return (intptr_t)p; }
template <typename T>
inline T* WordPtr(intptr_t word) {
  return (T*)word;
}

enum ElementKind : uint8_t {
  EK_BUTTON = 0, EK_HOTSPOT = 1, EK_CHECK = 2, EK_COLOURED_BUTTON = 3, EK_BUTTON_PARAM = 4, EK_TITLE = 5,
  EK_TEXT_FIELD = 6, EK_PASSWORD_FIELD = 7, EK_LABEL = 8, EK_LABEL_CURSOR = 9, EK_LABEL_RIGHT = 10,
  EK_VALUE_RIGHT = 11, EK_VALUE = 12, EK_VALUE_THOUSANDTH = 13, EK_ANGLE = 14, EK_TEXT_LINE = 15,
  EK_HIDDEN_LINE = 16, EK_CYCLE = 17, EK_TOGGLE = 18, EK_CHOICE = 19, EK_HELP = 20, EK_FLOAT_SLIDER = 21,
  EK_FLOAT_SLIDER_K = 22, EK_ANGLE_SLIDER = 23, EK_BYTE_BAR = 24, EK_BYTE_SLIDER = 25, EK_SHORT_SLIDER = 26,
  EK_LIST_BODY = 27, EK_BYTE_UP = 28, EK_BYTE_DOWN = 29, EK_SHORT_UP = 30, EK_SHORT_DOWN = 31,
  EK_FLOAT_UP = 32, EK_FLOAT_DOWN = 33, EK_LIST_UP = 34, EK_LIST_DOWN = 35, EK_WHEEL_AREA = 36,
  EK_INT_DISPLAY = 37, EK_FLOAT_DISPLAY = 38, EK_COLOUR_RECT = 39, EK_SWATCH = 40, EK_INT_LABEL = 41,
  EK_TIME_LABEL = 42, EK_TIME_BUTTON = 43, EK_VERTICAL = 44, EK_FLAGS = 45, EK_GLYPH = 46,
};

struct UIElement {
  float X0, Y0, X1, Y1;
  intptr_t Value;
  intptr_t Text;
  intptr_t Param1;
  intptr_t Param2;
  uint8_t Kind;
  uint8_t Extra1, Extra2, Extra3;
  uint8_t PageIndex, Pad[3];
  const Colour4* Colour;  // null: White
  Screen* Owner;          // null: never clicked
  ElementCallback Callback;
};

enum { ElementLimit = 768 };
extern UIElement ElementList[ElementLimit];
extern int ElementCount;
extern int BackButtonShown;
extern int ElementPress;
extern float ElementPressX, ElementPressY;
extern int ElementsOverMessages;
extern float CopiedFloatValue;
extern int CopiedIntValue;
extern uint32_t CopiedColourValue;

// The running drag of a slider or list.
struct ElementDragState {
  int State;  // 0 none, 1 float, 2 byte, 3 16-bit, 4 list
  void* Value;
  float StartFloat;
  int StartInt;
  float Min, Max;
  int MinInt, MaxInt;
  float PixelLength;
  int StartX, StartY, LastX;
  int Visible, Total;
  float PixelHeight;
  ElementCallback Callback;
  Screen* Owner;
  uint8_t ByteMin, ByteMax, FullRange;
  float Step;
  int Kind;
};
extern ElementDragState ElementDrag;

void ResetElements();
UIElement* AddElement(Screen* owner, float x0, float y0, float x1, float y1, intptr_t value, intptr_t text,
                      intptr_t param1, intptr_t param2, int kind, const Colour4* colour, ElementCallback callback);
UIElement* AddElementLatin(Screen* owner, float x0, float y0, float x1, float y1, intptr_t value, intptr_t text,
                           intptr_t param1, intptr_t param2, int kind, const Colour4* colour,
                           ElementCallback callback);
UIElement* AddSliderElement(Screen* owner, float x0, float y0, float x1, float y1, intptr_t value, float min,
                            float max, const char* format, int fullRange, const Colour4* colour,
                            ElementCallback callback);
UIElement* AddByteSliderElement(Screen* owner, float x0, float y0, float x1, float y1, intptr_t value, float min,
                                float max, const char* format, int byteMin, int byteMax, const Colour4* colour,
                                ElementCallback callback);

int HandleElementMouse(Screen* screen, MouseEvent* event);
// Ends a drag, putting back the value held at its start; 1 when there was one.
int CancelElementDrag();
float SnapValue(float min, float value, float max);
float StepFromFormat(const char* format, int kind);
void EnterFloatValue(Screen* owner, const char* text, intptr_t kind);
void EnterByteValue(Screen* owner, const char* text, intptr_t unused);
void EnterShortValue(Screen* owner, const char* text, intptr_t unused);

// The mouse position in screen units.
float MouseScreenX(int pixelX);
float MouseScreenY(int pixelY);

void DrawElements();
// Once a frame after the screen's frame function: the elements and the message lines.
void DrawInterface();
