#include "screens/fkey_messages.h"

char FKeyMessages[FKeyMessageCount][FKeyMessageSize] = {};
int PendingFKeyMessage = 0;
