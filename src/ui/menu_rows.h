// Option-page rows (a label on the left, a control on the right, an optional
// help link), the page furniture and the small value callbacks.
#pragma once
#include <cstdint>

#include "ui/ui_elements.h"

struct RowLayout {
  float LabelX0, LabelX1, ValueX0, ValueX1, HelpX0, HelpX1, RowHeight;
};
enum { ROW_LAYOUT_COUNT = 12 };
extern const RowLayout RowLayouts[ROW_LAYOUT_COUNT];
extern const RowLayout* CurrentRowLayout;
extern char* EditedTextField;

void CycleValue(Screen* owner, intptr_t count, intptr_t value);
void ToggleBits(Screen* owner, intptr_t mask, intptr_t value);
void SetValue(Screen* owner, intptr_t number, intptr_t value);
void ClearValue(Screen* owner, intptr_t ignored, intptr_t value);
void OpenHelpText(Screen* owner, intptr_t key, intptr_t title);
void StoreEnteredText(Screen* owner, const char* text, intptr_t length);
// type 0 plain, 2 hidden (passwords).
void EditTextField(Screen* owner, int maxLength, char* buffer, const char* prompt, int type);

void AddTitleBar(const char* text, int layout, float x1, int latin);
void AddBackButton(Screen* owner, intptr_t value, ElementCallback callback, const char* text);
void AddWideBackButton(Screen* owner, intptr_t value, ElementCallback callback, const char* text);
void AddOkButton(Screen* owner, intptr_t value, ElementCallback callback);
void AddGoButton(Screen* owner, intptr_t value, ElementCallback callback, const char* text, float offset);
void AddSmallButton(Screen* owner, intptr_t value, ElementCallback callback, const char* text, const Colour4* colour);
void AddPageArrows(Screen* owner, ElementCallback callback);
void AddRowButton(Screen* owner, const char* text, float y, intptr_t value, ElementCallback callback);
void AddScrollList(Screen* owner, float wheelX0, float x0, float y0, float x1, float y1, int* first, int visible,
                   int total);
void AddColourPicker(Screen* owner, int ticked, float x0, float y0, float x1, float y1, Colour4* colour, int min,
                     int max, ElementCallback callback);

// texts: a table of text slots (pointers to the current texts). helpKey: the
// help file's section for the row's help link (such as "con_wind"), null for
// a row without one.
void AddCycleRow(Screen* owner, const char* label, float y, int* value, int count, const char** const* texts,
                 ElementCallback notify, const char* helpKey);
void AddToggleRow(Screen* owner, const char* label, float y, int* value, int mask, const char** const* texts,
                  ElementCallback notify, const char* helpKey);
// mode 1 reverses the order, 2 lets a click on the chosen button clear the
// value, 3 notifies on the chosen button too.
void AddChoiceRow(Screen* owner, const char* label, float y, int* value, int count, const char** const* texts,
                  ElementCallback notify, const char* helpKey, int mode);
void AddTextFieldRow(Screen* owner, const char* label, float y, char* buffer, int maxLength, const char* helpKey);
void AddPasswordRow(Screen* owner, const char* label, float y, char* buffer, int maxLength, const char* helpKey);
void AddStepperRow(Screen* owner, const char* label, const char* format, float y, int number, const int* value,
                   ElementCallback callback, const char* helpKey);
void AddLabelButtonRow(Screen* owner, const char* label, float y, const char* text, intptr_t value,
                       ElementCallback callback);
void AddFloatSliderRow(Screen* owner, const char* format, float y, float* value, float min, float max,
                       const char* helpKey, ElementCallback callback);
void AddAngleSliderRow(Screen* owner, const char* format, float y, float* value, float min, float max,
                       const char* helpKey, ElementCallback callback);
void AddColourPickerRow(Screen* owner, const char* label, float y, Colour4* colour, int min, int max,
                        const char* helpKey, ElementCallback callback);
