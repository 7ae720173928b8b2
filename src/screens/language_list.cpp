/*
 * Lists the language files and lays out one button for each. ScanLanguages fills the list;
 * AddLanguageButtons gives each button its index and the list's address, which PickLanguage uses
 * on a click, so the list must outlive the buttons.
 */
#include "screens/language_list.h"

#include <strings.h>

#include "frame/config_keys.h"
#include "frame/main_window.h"
#include "ui/interface_colours.h"
#include "ui/language.h"
#include "ui/ui_elements.h"

void ScanLanguages(FileList* list) {
  list->Scan("data\\language\\*.txt", 0, 32, "help", 0, nullptr);
  list->FillDisplayNames();
}

static void PickLanguage(Screen*, intptr_t listWord, intptr_t index) {
  const FileList* list = WordPtr<const FileList>(listWord);
  // The index is tested against the present count, in case the list has been rescanned.
  if (!list || index < 0 || index >= list->Count) return;
  SelectLanguage(list->Entries[index].Name);
}

void AddLanguageButtons(Screen* owner, const FileList* list, float x0, float x1, float y, float h, float top,
                        float bottom, float step) {
  for (int i = 0; i < list->Count; ++i) {
    if (y + h > bottom) {
      y = top;
      x0 += step;
      x1 += step;
    }
    const FileListEntry& e = list->Entries[i];
    // With no language set, English counts as current.
    const int current = LanguageName[0] ? !strcasecmp(LanguageName, e.Name) : !strcasecmp(e.Name, "English");
    const char* shown = CtrlHeld && ShiftHeld ? e.Name : e.DisplayName;
    AddElement(owner, x0, y, x1, y + h, i, PtrWord(shown), PtrWord(list), 0, EK_BUTTON_PARAM,
               current ? &TextSelected : &TextUnselected, PickLanguage);
    y += h;
  }
}
