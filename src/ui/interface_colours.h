// The colours and opacities every interface element is drawn with, kept in
// "interface_cfg.txt".
#pragma once
#include <cstdint>

#include "ui/colours.h"

extern float BigOpacity, ButtonOpacity;  // 0..1
extern Colour4 BigCol, ButtonCol, TitleGrey, BigText, TextUnselected, TextSelected, TextUnavailable,
    TextString, ButtonGreen, ButtonRed, ButtonAlt;
// round(opacity x 255) in the top byte of an ARGB word.
extern uint32_t ButtonAlpha, BigAlpha;

enum { INTERFACE_COLOUR_KEY_COUNT = 13 };
extern const char* const InterfaceColourKeys[INTERFACE_COLOUR_KEY_COUNT];

void SetInterfaceColourDefaults();
void ComputeInterfaceAlphas();
// The defaults, then whatever "interface_cfg.txt" holds.
void LoadInterfaceColours();
// Writes the file through a temporary file; 0 when it cannot be written.
int SaveInterfaceColours();
