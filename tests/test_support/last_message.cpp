/*
 * Goes through the lines in order, so the last non-empty one wins.
 */
#include "test_support/last_message.h"

#include "ui/message_lines.h"

const char* LastMessageText() {
  const char* text = "";
  for (const MessageLine& line : ShownMessages)
    if (line.Text[0]) text = line.Text;
  return text;
}
