// Worker threads of the program (the network's connect threads among them).
#pragma once

struct WorkerThread;
// Runs body(arg) on a new thread; null when no thread could be made.
WorkerThread* StartWorkerThread(void (*body)(int), int arg);
// Waits for the thread to end and frees its handle; null does nothing.
void JoinWorkerThread(WorkerThread* thread);
