// Start-up, the frame loop and shutdown.
#pragma once

// Runs the program; the exit status is 0 after a normal shutdown and non-zero
// when start-up ended on a failure.
int RunProgram(int argc, char** argv);
int WinMain(void* instance, void* previous, const char* commandLine, int showCommand);

struct Screen;
// Start-up in its logged order: the first screen in *first, status 0; when
// start-up ends early, *first is null and the result is the exit status.
int StartProgram(void* instance, const char* commandLine, int showCommand, Screen** first);
// One pass of the frame loop with the given top screen; returns the next top screen.
Screen* FramePass(Screen* top);
// Frees every subsystem in the logged order.
void ShutdownProgram();
// Releases the controllers when the window loses the focus (not on a host without graphics).
void FreeControllers();
