// The track map of the race interface, at the top left or top right by
// "Show Map ".
#pragma once

struct GameSession;

// place: the viewed car's index in the race order (-1 none); panelBottom
// the timing panel's bottom, top the letterbox's top.
void DrawRaceMap(const GameSession& s, int place, float panelBottom, float top);
