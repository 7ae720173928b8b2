/*
 * Builds menu pages by turning each row, button or list into one or more AddElement calls with
 * coordinates from -1 to 1, y growing downwards. AddTitleBar chooses the row layout and the later
 * row adders read their columns from it, so the title comes first on a page. Controls receive the
 * address of the caller's variable as a machine word, which the small callbacks cast back and
 * change. Those variables, and the texts passed by address, have to outlive the elements.
 */
#include "ui/menu_rows.h"

#include "frame/globals.h"
#include "frame/text_helpers.h"
#include "screens/help_screen.h"
#include "ui/colours.h"
#include "ui/dialogs.h"
#include "ui/interface_colours.h"
#include "ui/language.h"

// The index is the layout number given to AddTitleBar. Layout 0 puts labels at -0.85..-0.1,
// controls at 0.05..0.65 and help links at 0.7..0.8, with rows 0.1 high; layout 8 puts the help
// link at -0.2, left of its labels.
const RowLayout RowLayouts[ROW_LAYOUT_COUNT] = {
    {-0.85f, -0.1f, 0.05f, 0.65f, 0.7f, 0.8f, 0.1f},    {0.1f, 0.85f, 0.05f, 0.65f, 0.7f, 0.8f, 0.12f},
    {-0.95f, -0.55f, -0.2f, 0.1f, 0.15f, 0.25f, 0.1f},  {0.65f, 0.95f, -0.25f, 0.25f, 0.3f, 0.4f, 0.12f},
    {-0.85f, -0.3f, -0.3f, 0.2f, 0.25f, 0.35f, 0.08f},  {-0.65f, -0.2f, -0.2f, 0.2f, 0.25f, 0.35f, 0.06f},
    {-1.0f, -0.65f, -0.65f, -0.3f, -0.3f, -0.2f, 0.05f}, {-1.0f, -0.25f, -0.2f, 0.1f, 0.15f, 0.25f, 0.1f},
    {0.2f, 0.6f, 0.6f, 1.0f, -0.2f, -0.1f, 0.06f},      {-0.85f, -0.5f, -0.5f, -0.15f, 0.25f, 0.35f, 0.05f},
    {0.15f, 0.5f, 0.5f, 0.85f, 0.9f, 1.0f, 0.05f},      {0.25f, 0.85f, 0.6f, 1.0f, -0.2f, -0.1f, 0.08f}};
const RowLayout* CurrentRowLayout = &RowLayouts[0];
char* EditedTextField = nullptr;

void CycleValue(Screen*, intptr_t count, intptr_t value) {
  int* v = (int*)value;
  // A count of 3 takes 0, 1, 2 back to 0, and the -1 left by ClearValue steps to 0. The count test
  // also keeps % from dividing by zero.
  if (v && count > 0) *v = (*v + 1) % (int)count;
}
void ToggleBits(Screen*, intptr_t mask, intptr_t value) {
  // Flips every bit of mask at once: mask 4 turns 5 into 1 and 1 into 5.
  if (int* v = (int*)value) *v ^= (int)mask;
}
void SetValue(Screen*, intptr_t number, intptr_t value) {
  if (int* v = (int*)value) *v = (int)number;
}
void ClearValue(Screen*, intptr_t, intptr_t value) {
  // -1 equals no button number, so AddChoiceRow then highlights nothing.
  if (int* v = (int*)value) *v = -1;
}
void OpenHelpText(Screen* owner, intptr_t key, intptr_t title) {
  if (!owner) return;
  // The callback gets the section key before the title, while HelpScreen::Create takes them the
  // other way round.
  Screen::SetChild(owner, HelpScreen::Create(owner, (const char*)title, (const char*)key, 0));
}
void StoreEnteredText(Screen*, const char* text, intptr_t length) {
  // Writes to the buffer that EditTextField set last; a length of 0 or less leaves it as it was.
  if (EditedTextField && text && length > 0) CopyStringPadded(EditedTextField, text, (int)length);
}
void EditTextField(Screen* owner, int maxLength, char* buffer, const char* prompt, int type) {
  // StoreEnteredText has no buffer argument, so the target goes through this global; buffer must
  // still exist when the answer arrives, and a second call redirects a pending answer.
  EditedTextField = buffer;
  AskText(owner, StoreEnteredText, prompt, maxLength, maxLength, buffer, 0, type, nullptr);
}

void AddTitleBar(const char* text, int layout, float x1, int latin) {
  // The title's lower edge, so messages start right below it.
  MessageAreaTop = -0.83f;
  if (layout >= 0 && layout < ROW_LAYOUT_COUNT) CurrentRowLayout = &RowLayouts[layout];
  if (latin) AddElementLatin(nullptr, -1, -1, x1, -0.83f, 0, PtrWord(text), 0, 0, EK_TITLE, &TitleGrey, nullptr);
  else AddElement(nullptr, -1, -1, x1, -0.83f, 0, PtrWord(text), 0, 0, EK_TITLE, &TitleGrey, nullptr);
}

static void BackButtonTo(Screen* owner, float x1, intptr_t value, ElementCallback callback, const char* text) {
  AddElement(owner, -1, 0.83f, x1, 1, value, PtrWord(text ? text : Text(T_3a_backbutt)), 0, 0, EK_COLOURED_BUTTON,
             &ButtonRed, callback);
  // OK and wide back buttons come through here too, so each of them raises this flag.
  BackButtonShown = 1;
}
void AddBackButton(Screen* owner, intptr_t value, ElementCallback callback, const char* text) {
  BackButtonTo(owner, -0.75f, value, callback, text);
}
void AddWideBackButton(Screen* owner, intptr_t value, ElementCallback callback, const char* text) {
  BackButtonTo(owner, -0.65f, value, callback, text);
}
void AddOkButton(Screen* owner, intptr_t value, ElementCallback callback) {
  AddBackButton(owner, value, callback, Text(T_3a_capitlok));
}
void AddGoButton(Screen* owner, intptr_t value, ElementCallback callback, const char* text, float offset) {
  AddElement(owner, 0.75f - offset, 0.83f, 1, 1, value, PtrWord(text ? text : Text(T_3a_capitlgo)), 0, 0,
             EK_COLOURED_BUTTON, &ButtonGreen, callback);
}
void AddSmallButton(Screen* owner, intptr_t value, ElementCallback callback, const char* text, const Colour4* colour) {
  AddElement(owner, 0.7f, 0.83f, 0.95f, 0.95f, value, PtrWord(text), 0, 0, EK_BUTTON_PARAM, colour, callback);
}
void AddPageArrows(Screen* owner, ElementCallback callback) {
  // Static because AddElement is handed only their addresses; the casts are needed since these
  // values do not fit a signed char.
  static const char left[2] = {(char)0x8B, 0}, right[2] = {(char)0x9B, 0};
  // One callback serves both arrows and can tell them apart by the value, 0 for left and 1 for
  // right.
  AddElement(owner, -0.15f, 0.83f, 0, 0.95f, 0, PtrWord(left), 0, 0, EK_BUTTON_PARAM, &TextUnselected, callback);
  AddElement(owner, 0, 0.83f, 0.15f, 0.95f, 1, PtrWord(right), 0, 0, EK_BUTTON_PARAM, &TextUnselected, callback);
}
void AddRowButton(Screen* owner, const char* text, float y, intptr_t value, ElementCallback callback) {
  const RowLayout& l = *CurrentRowLayout;
  AddElement(owner, l.LabelX0, y, l.LabelX1, y + l.RowHeight, value, PtrWord(text), 0, 0, EK_BUTTON_PARAM, &BigText,
             callback);
}

void AddScrollList(Screen* owner, float wheelX0, float x0, float y0, float x1, float y1, int* first, int visible,
                   int total) {
  // With *first 20, 10 visible and 100 in total the elements get 20, 30 and 100. These numbers are
  // fixed when the list is added; the address of first goes along with them.
  int now = first ? *first : 0;
  AddElementLatin(owner, x0, y0, x1, y0 + 0.04f, PtrWord(first), now, now + visible, total, EK_LIST_UP,
                  &TextUnselected, nullptr);
  AddElement(nullptr, x0, y0 + 0.04f, x1, y1 - 0.04f, PtrWord(first), now, now + visible, total, EK_LIST_BODY,
             &TextUnselected, nullptr);
  AddElementLatin(owner, x0, y1 - 0.04f, x1, y1, PtrWord(first), now, now + visible, total, EK_LIST_DOWN,
                  &TextUnselected, nullptr);
  AddElement(nullptr, wheelX0, y0, x1, y1, PtrWord(first), now, now + visible, total, EK_WHEEL_AREA, nullptr, nullptr);
}

void AddColourPicker(Screen* owner, int ticked, float x0, float y0, float x1, float y1, Colour4* colour, int min,
                     int max, ElementCallback callback) {
  float mid = (x0 + x1) / 2, third = (y1 - y0) / 3;
  AddElement(owner, x0, y0, mid, y1, 0, ticked ? 1 : 0, 0, 0, EK_SWATCH, colour, callback);
  // The bars get the addresses of the single bytes, so a change lands directly in *colour, which
  // therefore may not be null.
  uint8_t* bytes[3] = {&colour->R, &colour->G, &colour->B};
  const Colour4* shades[3] = {&Salmon, &LeafGreen, &SteelBlue};
  for (int i = 0; i < 3; ++i)
    AddElement(owner, mid, y0 + third * (float)i, x1, y0 + third * (float)(i + 1), PtrWord(bytes[i]), min, max, 0,
               EK_BYTE_BAR, shades[i], callback);
}

// The label of a row and, with a help section, its help link.
static void RowFrame(Screen* owner, const char* label, float y, const char* helpKey) {
  const RowLayout& l = *CurrentRowLayout;
  AddElement(nullptr, l.LabelX0, y, l.LabelX1, y + l.RowHeight, 0, PtrWord(label), 0, 0, EK_LABEL, &TextUnselected,
             nullptr);
  if (helpKey) {
    static const char mark[2] = "?";
    // The label travels as the element's value and the key as its first parameter, the two that
    // OpenHelpText receives as title and key.
    AddElement(owner, l.HelpX0, y, l.HelpX1, y + l.RowHeight, PtrWord(label), PtrWord(mark), PtrWord(helpKey), 0,
               EK_HELP, &TextUnselected, OpenHelpText);
  }
}

static void ValueControl(Screen* owner, float y, intptr_t value, intptr_t text, intptr_t p1, intptr_t p2, int kind,
                         const Colour4* colour, ElementCallback callback, int latin) {
  const RowLayout& l = *CurrentRowLayout;
  if (latin) AddElementLatin(owner, l.ValueX0, y, l.ValueX1, y + l.RowHeight, value, text, p1, p2, kind, colour, callback);
  else AddElement(owner, l.ValueX0, y, l.ValueX1, y + l.RowHeight, value, text, p1, p2, kind, colour, callback);
}

void AddCycleRow(Screen* owner, const char* label, float y, int* value, int count, const char** const* texts,
                 ElementCallback notify, const char* helpKey) {
  RowFrame(owner, label, y, helpKey);
  ValueControl(owner, y, PtrWord(value), PtrWord(texts), count, PtrWord((const void*)notify), EK_CYCLE,
               &TextUnselected, CycleValue, 0);
}

void AddToggleRow(Screen* owner, const char* label, float y, int* value, int mask, const char** const* texts,
                  ElementCallback notify, const char* helpKey) {
  RowFrame(owner, label, y, helpKey);
  ValueControl(owner, y, PtrWord(value), PtrWord(texts), mask, PtrWord((const void*)notify), EK_TOGGLE,
               &TextUnselected, ToggleBits, 0);
}

void AddChoiceRow(Screen* owner, const char* label, float y, int* value, int count, const char** const* texts,
                  ElementCallback notify, const char* helpKey, int mode) {
  RowFrame(owner, label, y, helpKey);
  // The label still appears, but the width below cannot be divided by zero.
  if (count <= 0) return;
  const RowLayout& l = *CurrentRowLayout;
  float width = (l.ValueX1 - l.ValueX0) / (float)count;
  for (int i = 0; i < count; ++i) {
    // Mode 1 with three choices puts numbers 2, 1, 0 from left to right.
    int n = mode == 1 ? count - 1 - i : i;
    // Settled now, not when drawn: after a change the row has to be added again to move the
    // highlight.
    int chosen = value && *value == n;
    // The last button ends exactly at ValueX1, so rounding in width leaves no gap; layout 0 with
    // three choices gives 0.2 each.
    float x0 = l.ValueX0 + width * (float)i, x1 = i == count - 1 ? l.ValueX1 : x0 + width;
    ElementCallback cb = chosen && mode == 2 ? ClearValue : SetValue;
    // In mode 2 the chosen button clears the value without notifying; only mode 3 keeps notify on
    // the chosen one.
    ElementCallback tell = chosen && mode != 3 ? nullptr : notify;
    AddElement(owner, x0, y, x1, y + l.RowHeight, PtrWord(value), PtrWord(texts[n]), n, PtrWord((const void*)tell),
               EK_CHOICE, chosen ? &TextSelected : &TextUnselected, cb);
  }
}

void AddTextFieldRow(Screen* owner, const char* label, float y, char* buffer, int maxLength, const char* helpKey) {
  RowFrame(owner, label, y, helpKey);
  // buffer serves as both value and shown text, and label rides along in the last parameter; the
  // row sets no callback of its own.
  ValueControl(owner, y, PtrWord(buffer), PtrWord(buffer), maxLength, PtrWord(label), EK_TEXT_FIELD, &TextString,
               nullptr, 1);
}

void AddPasswordRow(Screen* owner, const char* label, float y, char* buffer, int maxLength, const char* helpKey) {
  RowFrame(owner, label, y, helpKey);
  ValueControl(owner, y, PtrWord(buffer), PtrWord(buffer), maxLength, PtrWord(label), EK_PASSWORD_FIELD, &TextString,
               nullptr, 1);
}

void AddStepperRow(Screen* owner, const char* label, const char* format, float y, int number, const int* value,
                   ElementCallback callback, const char* helpKey) {
  static const char left[2] = {(char)0x8B, 0}, right[2] = {(char)0x9B, 0};
  RowFrame(owner, label, y, helpKey);
  const RowLayout& l = *CurrentRowLayout;
  float y1 = y + l.RowHeight;
  // The two arrows report number and number + 1, so rows sharing a callback need numbers at least
  // two apart: 6 and 7, then 8 and 9.
  AddElement(owner, l.ValueX0, y, l.ValueX0 + 0.1f, y1, number, PtrWord(left), 0, 0, EK_BUTTON, &TextUnselected,
             callback);
  // Shows a copy taken now, 0 for null; the callback has to change the real value.
  AddElement(nullptr, l.ValueX0 + 0.1f, y, l.ValueX1 - 0.1f, y1, value ? *value : 0, PtrWord(format), 0, 0,
             EK_INT_DISPLAY, &TextUnselected, nullptr);
  AddElement(owner, l.ValueX1 - 0.1f, y, l.ValueX1, y1, number + 1, PtrWord(right), 0, 0, EK_BUTTON, &TextUnselected,
             callback);
}

void AddLabelButtonRow(Screen* owner, const char* label, float y, const char* text, intptr_t value,
                       ElementCallback callback) {
  const RowLayout& l = *CurrentRowLayout;
  AddElement(nullptr, l.LabelX0, y, l.LabelX1, y + l.RowHeight, 0, PtrWord(label), 0, 0, EK_VALUE, &TextUnselected,
             nullptr);
  ValueControl(owner, y, value, PtrWord(text), 0, 0, EK_BUTTON_PARAM, &BigText, callback, 0);
}

static void SliderRow(Screen* owner, const char* format, float y, float* value, float min, float max,
                      const char* helpKey, ElementCallback callback, int labelKind, int sliderKind) {
  const RowLayout& l = *CurrentRowLayout;
  // Trims the slider by 0.005 at both edges so that controls of touching rows stay 0.01 apart.
  float y0 = y + 0.005f, y1 = y + l.RowHeight - 0.005f;
  // format is the row's label as well and goes in with the value held at this moment, which
  // RowFrame has no parameter for.
  AddElement(nullptr, l.LabelX0, y, l.LabelX1, y + l.RowHeight, FloatWord(value ? *value : 0), PtrWord(format), 0, 0,
             labelKind, &TextUnselected, nullptr);
  if (helpKey) {
    static const char mark[2] = "?";
    AddElement(owner, l.HelpX0, y, l.HelpX1, y + l.RowHeight, PtrWord(format), PtrWord(mark), PtrWord(helpKey), 0,
               EK_HELP, &TextUnselected, OpenHelpText);
  }
  static const char left[2] = {(char)0x8B, 0}, right[2] = {(char)0x9B, 0};
  float step = StepFromFormat(format, sliderKind);
  // Parameter order differs by kind: the arrows take the step and then their limit, min for down
  // and max for up; the slider takes min in place of a text, then max and format.
  AddElement(owner, l.ValueX0, y0, l.ValueX0 + 0.03f, y1, PtrWord(value), PtrWord(left), FloatWord(step),
             FloatWord(min), EK_FLOAT_DOWN, &TextUnselected, callback);
  AddElement(owner, l.ValueX0 + 0.03f, y0, l.ValueX1 - 0.03f, y1, PtrWord(value), FloatWord(min), FloatWord(max),
             PtrWord(format), sliderKind, &BigText, callback);
  AddElement(owner, l.ValueX1 - 0.03f, y0, l.ValueX1, y1, PtrWord(value), PtrWord(right), FloatWord(step),
             FloatWord(max), EK_FLOAT_UP, &TextUnselected, callback);
}

void AddFloatSliderRow(Screen* owner, const char* format, float y, float* value, float min, float max,
                       const char* helpKey, ElementCallback callback) {
  SliderRow(owner, format, y, value, min, max, helpKey, callback, EK_VALUE, EK_FLOAT_SLIDER);
}

void AddAngleSliderRow(Screen* owner, const char* format, float y, float* value, float min, float max,
                       const char* helpKey, ElementCallback callback) {
  SliderRow(owner, format, y, value, min, max, helpKey, callback, EK_ANGLE, EK_ANGLE_SLIDER);
}

void AddColourPickerRow(Screen* owner, const char* label, float y, Colour4* colour, int min, int max,
                        const char* helpKey, ElementCallback callback) {
  RowFrame(owner, label, y, helpKey);
  const RowLayout& l = *CurrentRowLayout;
  // The picker is two rows high, so the next row belongs at y + 2 * RowHeight or lower, 0.2
  // further down in layout 0.
  AddColourPicker(owner, 0, l.ValueX0, y, l.ValueX1, y + 2 * l.RowHeight, colour, min, max, callback);
}
