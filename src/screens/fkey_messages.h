// The function-key messages (32 texts of 64 bytes in markup: F1..F8,
// CTRL + F1..F12, ALT + F1..F12), kept in "data\misc\fkeys.msg", and the
// function key whose text waits for a text box.
#pragma once

enum { FKeyMessageCount = 32, FKeyMessageSize = 64, FKEY_MESSAGES_VERSION = 250 };
extern char FKeyMessages[FKeyMessageCount][FKeyMessageSize];
// 1 + the index of the function key pressed while a text box takes them; 0 none.
extern int PendingFKeyMessage;

void SetDefaultFKeyMessages();
// A version 250 file whole; versions 248 and 249 over the defaults (16 and 20
// texts); a missing, older, later or damaged file gives the defaults.
void LoadFKeyMessages();
// 1 when written.
int SaveFKeyMessages();
// The texts of a file image into out: 1 when the image is a whole messages
// file, else 0 and out unchanged.
int ReadFKeyMessagesImage(const void* image, int size, char (*out)[FKeyMessageSize]);
