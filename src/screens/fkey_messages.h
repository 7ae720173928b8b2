// The function-key message texts (32 texts of 64 bytes in markup) and the
// function key whose text waits for a text box.
#pragma once

enum { FKeyMessageCount = 32, FKeyMessageSize = 64 };
extern char FKeyMessages[FKeyMessageCount][FKeyMessageSize];
// 1 + the index of the function key pressed while a text box takes them; 0 none.
extern int PendingFKeyMessage;
