/*
 * Gives each test an empty message list and connection table and puts hooks in place of the clock,
 * the remote link and the interface sounds. The hooks read or fill the static members Now, Packets
 * and Sounds, which SetUp resets and a test can change or inspect. TearDown removes the hooks
 * again.
 */
#include "message_fixture.h"

#include <cstring>

#include "frame/debug_log.h"
#include "net/connection.h"
#include "platform/clock.h"
#include "remote/tessel.h"
#include "sound/interface_sound.h"
#include "ui/code_pages.h"
#include "ui/colours.h"
#include "ui/message_lines.h"

uint32_t MessageLinesTest::Now = 0;
std::vector<std::string> MessageLinesTest::Packets;
std::vector<int> MessageLinesTest::Sounds;

void MessageLinesTest::SetUp() {
  InitTextPalette();
  memset(ShownMessages, 0, sizeof ShownMessages);
  memset(MessageHistory, 0, sizeof MessageHistory);
  NextMessageSerial = 0;
  ShowMessageHistory = 0;
  MessageBlockLevel = 0;
  HostWindowChanged = 0;
  TranslationCodePage = 0;
  KeyboardCodePage = 0;
  memset(Connections, 0, sizeof Connections);
  ConnectionCount = 0;
  TesselState = 0;
  TesselFlags = 0;
  DebugLogName[0] = 0;
  Now = 100000;
  SetTestClock([] { return Now; }, nullptr);
  Packets.clear();
  Sounds.clear();
  Tessel::SetSendHook([](const void* data, int size) {
    // Built from pointer and size, because packets contain zero bytes that would end a plain
    // string.
    Packets.emplace_back((const char*)data, (size_t)size);
  });
  SetInterfaceSoundHook([](int n) { Sounds.push_back(n); });
}

void MessageLinesTest::TearDown() {
  ClearTestClock();
  Tessel::SetSendHook(nullptr);
  SetInterfaceSoundHook(nullptr);
  DebugLogName[0] = 0;
  TesselState = 0;
  ConnectionCount = 0;
}

void MessageLinesTest::SetConnection(int i, const char* name, const char* user) {
  snprintf(Connections[i].Name, 24, "%s", name);
  // Eight bytes follow the 24 of the name with no zero of their own, so code that reads on past
  // the name would pick them up.
  memcpy(Connections[i].Name + 24, "PLATE123", 8);
  snprintf(Connections[i].UserName, sizeof Connections[i].UserName, "%s", user);
  if (ConnectionCount <= i) ConnectionCount = i + 1;
}

std::vector<std::string> MessageLinesTest::ShownTexts() {
  std::vector<std::string> texts;
  for (const MessageLine& line : ShownMessages)
    if (line.Text[0]) texts.push_back(line.Text);
  return texts;
}

