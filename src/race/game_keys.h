// The keys pressed while a session is shown; the input function of the
// screen that owns the session passes its key events here.
#pragma once

struct GameSession;

// kind INPUT_KEY with the key's code; other kinds are left to the screen.
void GameKeyHandler(GameSession* session, int kind, void* event);
// Shift+S: the local car to the pits (spectating), else the sender's cars.
void RequestPits();
// A key's notice for 4000 ms: Notice1, or Notice2 while one shows.
void ShowKeyNotice(GameSession* session, const char* text);
