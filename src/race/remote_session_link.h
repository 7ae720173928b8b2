// Points the remote cars' questions (replay, free view, outside view, viewed
// car, near cars) at the running session.
#pragma once

void LinkRemoteCarsToSession();
