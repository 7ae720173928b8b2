/*
 * Runs two modal dialogs, a message or question and a list of choices, each kept in one global
 * record. Opening fills the record, links it as the parent's child and makes it the current
 * screen; Frame then adds its elements anew on each call, and Input turns keys and mouse events
 * into an answer. Closing unlinks the dialog and makes the parent current before a callback runs.
 * A screen that already has a child gets no second dialog.
 */
#include "ui/dialogs.h"

#include <cstdio>
#include <cstring>

#include "frame/globals.h"
#include "ui/colours.h"
#include "ui/interface_colours.h"
#include "ui/language.h"
#include "ui/message_lines.h"
#include "ui/ui_elements.h"

MessageDialog TheMessageDialog = {};
ChoiceDialog TheChoiceDialog = {};

// Code 127 falls between the two ranges and counts as unprintable, like the codes below 32.
int IsPrintableChar(int code) { return (code >= 32 && code <= 126) || (code >= 128 && code <= 255) ? 1 : 0; }

void AddDialogBackdrop(float y0, float y1) {
  AddElement(nullptr, -0.42f, y0, 0.42f, y1, 0, 0, 0, 0, EK_BUTTON_PARAM, &Grey, nullptr);
}

// A text of 128 characters or more is shown as the empty text.
static void CopyDialogText(char* out, const char* text) {
  if (!text || strlen(text) >= DialogTextSize) out[0] = 0;
  else strcpy(out, text);
}

static void FinishOpening(Screen* parent, Screen* dialog) {
  Screen::SetChild(parent, dialog);
  SetCurrentScreen(dialog);
  // In these modes the dialog is closed as soon as it is opened, so the openers may return a
  // dialog that is no longer up. This goes through Screen::Close, not MessageDialog::Close, which
  // is the one that calls OnYes.
  if (DedicatedMode >= 2) Screen::Close(dialog);
}

// A null onYes makes a plain message with one button; otherwise the dialog asks yes or no. The
// texts are copied, so the caller's buffers may go once this returns.
static Screen* OpenMessage(Screen* screen, QuestionCallback onYes, const char* line1, const char* line2,
                           intptr_t userData, intptr_t value, int latin) {
  MessageDialog& d = TheMessageDialog;
  Screen::Init(&d.Head, screen, MessageDialog::Frame, MessageDialog::Input, nullptr, 0);
  d.OnYes = onYes;
  CopyDialogText(d.Line1, line1);
  CopyDialogText(d.Line2, line2);
  d.UserData = userData;
  d.Value = value;
  d.Line2Latin = latin;
  FinishOpening(screen, &d.Head);
  return &d.Head;
}

void ShowMessage(Screen* screen, const char* text) { ShowMessageTwoLines(screen, text, nullptr); }

void ShowMessagePair(Screen* screen, const char* first, const char* second) {
  // A joined text that does not fit keeps the end of the second text (the
  // file name of a long path), marked with "...".
  char joined[DialogTextSize];
  const char* a = first ? first : "";
  const char* b = second ? second : "";
  size_t la = strlen(a), lb = strlen(b);
  if (la + 1 + lb < sizeof joined) {
    snprintf(joined, sizeof joined, "%s %s", a, b);
  } else {
    size_t keepA = la < 60 ? la : 60;
    // Leaves room for the kept start, the four characters " ..." and the zero. Two texts of 100
    // characters give 60 + 4 + 63 = 127, just short of the length that CopyDialogText would blank.
    size_t room = sizeof joined - 1 - keepA - 4;
    snprintf(joined, sizeof joined, "%.*s ...%s", (int)keepA, a, lb > room ? b + (lb - room) : b);
  }
  ShowMessage(screen, joined);
}

void ShowMessageTwoLines(Screen* screen, const char* line1, const char* line2) {
  // With no screen, or one whose child is still open, the text goes to the message lines, and the
  // open dialog keeps its contents.
  if (!screen || screen->Child) {
    AddMessage(line1 ? line1 : "", &LightRed, -1);
    return;
  }
  OpenMessage(screen, nullptr, line1, line2, 0, 0, 0);
}

void ShowMessageLatin(Screen* screen, const char* line1, const char* line2) {
  if (!screen || screen->Child) {
    AddMessageLatin(line1 ? line1 : "", line2 ? line2 : "", &LightRed);
    return;
  }
  OpenMessage(screen, nullptr, line1, line2, 0, 0, 1);
}

Screen* AskQuestion(Screen* screen, QuestionCallback onYes, const char* line1, const char* line2, intptr_t userData,
                    intptr_t value, int latin) {
  if (!screen) return nullptr;
  // The child already open is returned and the new question is dropped, so a non-null result does
  // not prove that onYes was stored.
  if (screen->Child) return screen->Child;
  return OpenMessage(screen, onYes, line1, line2, userData, value, latin);
}

static void MessageButton(Screen* owner, intptr_t, intptr_t value) {
  // The cast needs Head to be at the start of MessageDialog; the other handlers rely on the same
  // layout for both dialogs.
  MessageDialog::Close((MessageDialog*)owner, (int)value);
}

Screen* MessageDialog::Frame(Screen* screen) {
  MessageDialog* d = (MessageDialog*)screen;
  // A closed dialog yields null; a blocked one stays alive but adds no elements.
  if (!screen->Alive) return nullptr;
  if (Screen::CheckBlocked(screen)) return screen;
  AddDialogBackdrop(-0.48f, -0.18f);
  AddElement(nullptr, -0.4f, -0.45f, 0.4f, -0.37f, 0, PtrWord(d->Line1), -1, 0, EK_TEXT_LINE, &Black, nullptr);
  if (d->Line2[0]) {
    if (d->Line2Latin)
      AddElementLatin(nullptr, -0.4f, -0.37f, 0.4f, -0.29f, 0, PtrWord(d->Line2), -1, 0, EK_TEXT_LINE, &Black, nullptr);
    else
      AddElement(nullptr, -0.4f, -0.37f, 0.4f, -0.29f, 0, PtrWord(d->Line2), -1, 0, EK_TEXT_LINE, &Black, nullptr);
  }
  if (d->OnYes) {
    // No carries 1 and Yes carries 0, matching Close, where 0 means yes.
    AddElement(screen, -0.3f, -0.29f, -0.1f, -0.21f, 1, PtrWord(Text(T_3a_small_no)), 0, 0, EK_BUTTON_PARAM,
               &ButtonRed, MessageButton);
    AddElement(screen, 0.1f, -0.29f, 0.3f, -0.21f, 0, PtrWord(Text(T_3a_smallyes)), 0, 0, EK_BUTTON_PARAM,
               &ButtonGreen, MessageButton);
  } else {
    AddElement(screen, -0.1f, -0.29f, 0.1f, -0.21f, 1, PtrWord(Text(T_3a_capitlok)), 0, 0, EK_BUTTON_PARAM,
               &ButtonGreen, MessageButton);
  }
  return screen;
}

// Filters out plain mouse movement and tolerates a null event.
static int PressOrRelease(void* event) {
  const MouseEvent* m = (const MouseEvent*)event;
  return m && (m->Press || m->Release);
}

void MessageDialog::Input(Screen* screen, int kind, void* event) {
  MessageDialog* d = (MessageDialog*)screen;
  if (kind == INPUT_MOUSE) {
    if (PressOrRelease(event)) HandleElementMouse(screen, (MouseEvent*)event);
    return;
  }
  if (kind != INPUT_KEY || !event) return;
  int code = *(int*)event;
  // Folds lower case to upper, so 'y' (121) becomes 'Y' (89) and one test covers both.
  if (code >= 'a' && code <= 'z') code -= 32;
  // In a question Enter and Y mean yes and every other key means no. A plain message ignores all
  // keys but Enter, Escape and Space.
  if (d->OnYes) Close(d, code == 13 || code == 'Y' ? 0 : 1);
  else if (code == 13 || code == 27 || code == 32) Screen::Close(screen);
}

// The dialog is unlinked before OnYes runs, so the callback finds the parent without a child and
// can open the next dialog on it. UserData and Value are passed as arguments, which lets the
// callback reuse this same record. Answers other than 0 end without a callback.
void MessageDialog::Close(MessageDialog* dialog, int answer) {
  Screen* parent = dialog->Head.Parent;
  dialog->Head.Alive = 0;
  if (parent) parent->Child = nullptr;
  SetCurrentScreen(parent);
  if (answer == 0 && dialog->OnYes) dialog->OnYes(parent, dialog->UserData, dialog->Value);
}

Screen* AskChoice(Screen* screen, PickCallback onPick, const char* title, const char* const* const* choices, int count,
                  intptr_t userData, int current) {
  if (!screen) return nullptr;
  if (screen->Child) return screen->Child;
  ChoiceDialog& d = TheChoiceDialog;
  Screen::Init(&d.Head, screen, ChoiceDialog::Frame, ChoiceDialog::Input, nullptr, 0);
  d.OnPick = onPick;
  // Unlike the message texts, title and choices are kept as pointers and read again in each Frame,
  // so they must outlive the dialog.
  d.Title = title;
  d.Choices = choices;
  d.Count = count < 0 ? 0 : count;
  d.UserData = userData;
  d.Current = current;
  FinishOpening(screen, &d.Head);
  return &d.Head;
}

static void ChoicePicked(Screen* owner, intptr_t, intptr_t index) { ChoiceDialog::Pick((ChoiceDialog*)owner, (int)index); }
static void ChoiceCancelled(Screen* owner, intptr_t, intptr_t) { ChoiceDialog::Cancel((ChoiceDialog*)owner); }

Screen* ChoiceDialog::Frame(Screen* screen) {
  ChoiceDialog* d = (ChoiceDialog*)screen;
  if (!screen->Alive) return nullptr;
  if (Screen::CheckBlocked(screen)) return screen;
  // Half the height of the list, which centres the rows on 0. Three choices give 0.08, rows at
  // -0.08, 0 and 0.08, and a backdrop from -0.26 to 0.26.
  float a = (float)(d->Count - 1) * 0.04f;
  AddDialogBackdrop(-(a + 0.18f), a + 0.18f);
  AddElement(nullptr, -0.4f, -a - 0.14f, 0.4f, -a - 0.06f, 0, PtrWord(d->Title), -1, 0, EK_TEXT_LINE, &TextUnselected,
             nullptr);
  for (int i = 0; i < d->Count; ++i) {
    float y = -a + 0.08f * (float)i;
    AddElement(screen, -0.3f, y - 0.03f, 0.3f, y + 0.03f, i, PtrWord(d->Choices ? d->Choices[i] : nullptr), i, 0,
               EK_CHOICE, i == d->Current ? &TextSelected : &TextUnselected, ChoicePicked);
  }
  AddElement(screen, -0.3f, a + 0.06f, 0.0f, a + 0.14f, 0, PtrWord(Text(T_3a_cancelbt)), 0, 0, EK_BUTTON_PARAM,
             &ButtonRed, ChoiceCancelled);
  return screen;
}

void ChoiceDialog::Input(Screen* screen, int kind, void* event) {
  if (kind == INPUT_MOUSE) {
    if (PressOrRelease(event)) HandleElementMouse(screen, (MouseEvent*)event);
  } else if (kind == INPUT_KEY) {
    // Whatever the key, it cancels; a choice can be picked only with the mouse.
    Cancel((ChoiceDialog*)screen);
  }
}

// Head.Parent is left set, because Pick still reads it after this call.
static void LeaveChoice(ChoiceDialog* dialog) {
  Screen* parent = dialog->Head.Parent;
  dialog->Head.Alive = 0;
  if (parent) parent->Child = nullptr;
  SetCurrentScreen(parent);
}

void ChoiceDialog::Pick(ChoiceDialog* dialog, int index) {
  // Leaves first, so OnPick may open another dialog on the parent.
  LeaveChoice(dialog);
  if (dialog->OnPick) dialog->OnPick(dialog->Head.Parent, dialog->UserData, index);
}

// OnPick is not called, so the opener gets no notice of a cancelled choice.
void ChoiceDialog::Cancel(ChoiceDialog* dialog) { LeaveChoice(dialog); }
