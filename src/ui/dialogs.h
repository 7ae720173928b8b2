// The modal dialogs over the current screen: a message box or yes/no
// question, the text entry box that is also the file dialog, and a choice
// list. Each exists once and opens as the modal child of the screen that asks.
#pragma once
#include <cstdint>

#include "frame/screen.h"
#include "ui/file_list.h"
#include "ui/text_entry_box.h"

typedef void (*QuestionCallback)(Screen* screen, intptr_t userData, intptr_t value);
typedef void (*ResultCallback)(Screen* screen, const char* text, intptr_t value);
typedef void (*PickCallback)(Screen* screen, intptr_t userData, intptr_t index);

enum { DialogTextSize = 128 };

struct MessageDialog {
  Screen Head;
  QuestionCallback OnYes;  // null: an information box with "OK"
  char Line1[DialogTextSize];
  char Line2[DialogTextSize];
  intptr_t UserData;
  intptr_t Value;
  int Line2Latin;

  static Screen* Frame(Screen* screen);
  static void Input(Screen* screen, int kind, void* event);
  static void Close(MessageDialog* dialog, int answer);
};

enum TextEntryType {
  TEXT_PLAIN = 0, TEXT_FILE_NAME = 1, TEXT_HIDDEN = 2, TEXT_LOAD_FILE = 3, TEXT_CHOOSE_FILE = 4, TEXT_SAVE_FILE = 5,
};

struct TextEntryDialog {
  Screen Head;
  intptr_t UserValue;
  uint8_t KeyboardShown;
  uint8_t Type;
  uint8_t SortByDate;
  uint8_t State;  // 0 typing, 1 new name, 2 delete?, 3 overwrite?, 4 exists, 5 not found, 6 no files, 7 no name
  int FirstRow;
  char Prompt[DialogTextSize];
  char ListPrefix[8];
  char OldName[TextBoxCells];
  const char* PathFormat;  // null: no file list
  FileList Files;
  TextEntryBox Box;
  ResultCallback OnResult;

  static Screen* Frame(Screen* screen);
  static void Input(Screen* screen, int kind, void* event);
  void RefreshFileList();
  void ScrollToMatch();
  void Button(int code);
  void PickChoice(int index);
  void KeyButton(int code);
  void Finish(intptr_t value);
  void Close();
};

struct ChoiceDialog {
  Screen Head;
  PickCallback OnPick;
  const char* Title;
  const char* const* const* Choices;  // text slots
  int Count;
  intptr_t UserData;
  int Current;

  static Screen* Frame(Screen* screen);
  static void Input(Screen* screen, int kind, void* event);
  static void Pick(ChoiceDialog* dialog, int index);
  static void Cancel(ChoiceDialog* dialog);
};

extern MessageDialog TheMessageDialog;
extern TextEntryDialog TheTextEntryDialog;
extern ChoiceDialog TheChoiceDialog;

void ShowMessage(Screen* screen, const char* text);
void ShowMessagePair(Screen* screen, const char* first, const char* second);
void ShowMessageTwoLines(Screen* screen, const char* line1, const char* line2);
void ShowMessageLatin(Screen* screen, const char* line1, const char* line2);
Screen* AskQuestion(Screen* screen, QuestionCallback onYes, const char* line1, const char* line2, intptr_t userData,
                    intptr_t value, int latin);
Screen* AskText(Screen* screen, ResultCallback onResult, const char* prompt, int limit, intptr_t userValue,
                const char* initialText, int fixedLength, int type, const char* pathFormat);
// The chat and command entry; the typed line goes to ExecuteTextCommand.
void OpenCommandEntry(Screen* screen, const char* initialText);
Screen* AskChoice(Screen* screen, PickCallback onPick, const char* title, const char* const* const* choices, int count,
                  intptr_t userData, int current);
void SetKeyboardCodePage(Screen* screen, intptr_t userData, intptr_t index);
// 1 for character codes 32..126 and 128..255.
int IsPrintableChar(int code);

// The shared layout of the dialogs.
void AddDialogBackdrop(float y0, float y1);
