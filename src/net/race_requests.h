// The join row's countdown after a race start (the race requests
// themselves are in net/online_session.h).
#pragma once

// During the first 12 s after a race start: the join word with the seconds
// left (a buffer of its own); else null.
const char* GetJoinCountdownText(const char* word);
