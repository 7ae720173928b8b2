// The language column of the player page (first run) and the game page:
// one button per language file, the current language highlighted.
#pragma once
#include "frame/screen.h"
#include "ui/file_list.h"

// "data\language\*.txt" without the help files, with the languages' own names.
void ScanLanguages(FileList* list);
// Buttons from y down in steps of h; past `bottom` the column goes on at
// top in a second column, `step` to the right. With CTRL and SHIFT held the
// buttons show the file names. A click selects that language.
void AddLanguageButtons(Screen* owner, const FileList* list, float x0, float x1, float y, float h, float top,
                        float bottom, float step);
