// Walking the message lines for the chat entry box (Up and Down keys).
#include <cstring>

#include "frame/text_helpers.h"
#include "ui/code_pages.h"
#include "ui/message_lines.h"

// Line k of all 32, oldest first: history 0..15, then shown 0..15.
static const MessageLine& LineInOrder(int k) {
  return k < MessageLineTotal ? MessageHistory[k] : ShownMessages[k - MessageLineTotal];
}

// Serves both directions. The returned serial is what the caller hands to its next call to walk on
// from this line.
static int Recalled(const MessageLine& line, char* buffer, int size, int* codePage) {
  CopyStringPadded(buffer, line.Text + line.PrefixLength, size);
  *codePage = line.PageIndex;
  return line.Serial;
}

int RecallOlderMessage(char* buffer, int serial, int size, int* codePage) {
  const int total = 2 * MessageLineTotal;
  const MessageLine* answer = nullptr;
  if (serial == -1) {
    for (int k = total - 1; k >= 0 && !answer; --k)
      if (LineInOrder(k).Text[0]) answer = &LineInOrder(k);
    if (!answer) return -1;
    return Recalled(*answer, buffer, size, codePage);
  }
  for (int k = 0; k < total; ++k) {
    const MessageLine& line = LineInOrder(k);
    if (!line.Text[0]) continue;
    if (line.Serial == serial) break;
    answer = &line;
  }
  // Buffer and code page are left as they were.
  if (!answer) return serial;  // the given line is the oldest
  return Recalled(*answer, buffer, size, codePage);
}

int RecallNewerMessage(char* buffer, int serial, int size, int* codePage) {
  if (serial == -1) return -1;
  const MessageLine* answer = nullptr;
  for (int k = 2 * MessageLineTotal - 1; k >= 0; --k) {
    const MessageLine& line = LineInOrder(k);
    if (!line.Text[0]) continue;
    if (line.Serial == serial) break;
    answer = &line;
  }
  // Stepping past the newest line empties the entry, and -1 makes the next older step start at the
  // newest again.
  if (!answer) {
    if (size > 0) memset(buffer, 0, (size_t)size);
    *codePage = KeyboardCodePage;
    return -1;
  }
  return Recalled(*answer, buffer, size, codePage);
}
