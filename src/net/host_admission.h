// Admission of guests by the host.
#pragma once

// The text sent to joining guests: at most 199 characters, zero-padded.
extern char WelcomeText[200];

// Reads the first 199 characters of the welcome text file.
void LoadWelcomeText(const char* path);
