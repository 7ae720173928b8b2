/*
 * Turns a key press into a local change (gear shifting, sound, options) or a four-byte request
 * queued as a game packet. RaceRequestKey returns 1 once a key is used up, even if the action was
 * refused, and 0 for other keys or where a needed Shift is not held.
 */
#include "race/race_request_keys.h"

#include <cstdio>

#include "frame/config_keys.h"
#include "frame/globals.h"
#include "frame/main_window.h"
#include "frame/screen.h"
#include "frame/text_commands.h"
#include "input/control_assignments.h"
#include "net/game_blocks.h"
#include "net/online_session.h"
#include "race/game_keys.h"
#include "race/game_session.h"
#include "race/session_commands.h"
#include "screens/options_screen.h"
#include "sound/sound_system.h"
#include "ui/text_table.h"

namespace {

enum { KeyMinus = 189, KeyPadMinus = 109 };

void Request(uint8_t kind, uint8_t value) {
  const uint8_t packet[4] = {kind, value, 0, 0};
  QueueGamePacket(packet, 4);
}

// Shift+G: the wheel's three shift kinds in turn, else automatic on or off.
void NextGearShiftMode(GameSession* s) {
  char text[96];
  if (Config::ControlType == 1) {
    // Runs 0, 1, 2, 0; the value also indexes kinds, so the two must keep the same order.
    WheelShiftKind = (WheelShiftKind + 1) % 3;
    static const TextId kinds[3] = {T_3a_shftauto, T_3a_shftsequ, T_3a_shftshft};
    snprintf(text, sizeof text, "SHIFT + G : Gear shift mode - %s", Text(kinds[WheelShiftKind]));
  } else {
    OtherAutoShift = !OtherAutoShift;
    snprintf(text, sizeof text, "SHIFT + G : Auto gear shift - %s", OtherAutoShift ? "on" : "off");
  }
  ShowKeyNotice(s, text);
  if (OnlineMode != ONLINE_NONE && LocalPlayerInRace()) SendPlayerFlags();
}

// The minus keys' value: 0, 1, 2 in turn (0, 1 with Shift), sent at once.
int MinusValue = 0;

}  // namespace

int MayVote() { return OnlineMode != ONLINE_GUEST || LocalPlayerInRace(); }

int RaceRequestKey(GameSession* s, int code) {
  switch (code) {
    case 'G':
      if (!ShiftHeld) return 0;
      NextGearShiftMode(s);
      return 1;
    case 'Q':
    case 'R':
      if (!ShiftHeld) return 0;
      if (MayVote()) Request(17, code == 'Q' ? 2 : 1);
      else ShowKeyNotice(s, Text(T_3a_novtnolo));
      return 1;
    case 'W':
      if (!ShiftHeld) return 0;
      RestartSound();
      return 1;
    case 'O':
      if (!ShiftHeld || LessonState) return 0;
      // A child that is already open is left in place, and the key still counts as used.
      if (s->Parent && !s->Parent->Child) Screen::SetChild(s->Parent, OptionsScreen::Create(s->Parent, 0));
      return 1;
    case KeyMinus:
    case KeyPadMinus:
      // Checked before the value moves, so a refused press does not skip a step of the cycle.
      if (!CommandFloodCheck()) return 1;
      // Both cycles share one value: after a plain press left it at 2, Shift gives (2 + 1) % 2 =
      // 1.
      MinusValue = (MinusValue + 1) % (ShiftHeld ? 2 : 3);
      Request(64, (uint8_t)MinusValue);
      SendGameBlock(1);
      return 1;
    default: return 0;
  }
}
