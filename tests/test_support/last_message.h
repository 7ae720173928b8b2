// The text of the newest shown message line ("" when none).
#pragma once

const char* LastMessageText();
