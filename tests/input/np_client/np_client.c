/* A stand-in head-tracker client library for the tests: the eleven entry
   points, each logging its name and giving the result the test scripted,
   and NP_GetData filling the record with the scripted data. Built as
   NPClient.so, and once more without NP_ReCenter. Never installed. */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

/* Keeps the symbol visible to a dynamic lookup even when the rest of the library is built with
   hidden symbols. */
#define EXPORT __attribute__((visibility("default")))

/* The position is the entry's number: Call uses it for both Names and Results, so the literals
   passed by the entry points must follow this order. NP_ReCenter keeps its place in the build that
   leaves the function out, otherwise 9 and 10 would log the wrong names. */
static const char* const Names[] = {"NP_RegisterWindowHandle", "NP_UnregisterWindowHandle",
                                    "NP_RegisterProgramProfileID", "NP_QueryVersion",
                                    "NP_RequestData", "NP_GetData", "NP_StartCursor",
                                    "NP_StopCursor", "NP_ReCenter", "NP_StartDataTransmission",
                                    "NP_StopDataTransmission"};
enum { ENTRY_COUNT = 11 };

static int Results[ENTRY_COUNT];
static char Log[8192];
static uint16_t Status, Signature, Profile, Mask;
static float Pitch, Yaw;

static int Call(int entry) {
  size_t used = strlen(Log);
  /* The 2 stands for the newline and the terminating zero. A name that would not fit is dropped
     whole, and the scripted result is still returned. */
  if (used + strlen(Names[entry]) + 2 < sizeof Log) snprintf(Log + used, sizeof Log - used, "%s\n", Names[entry]);
  return Results[entry];
}

EXPORT void NPTest_Reset(void) {
  memset(Results, 0, sizeof Results);
  Log[0] = 0;
  Status = Signature = Profile = Mask = 0;
  Pitch = Yaw = 0;
}
EXPORT void NPTest_SetResult(const char* entry, int result) {
  /* A name that is not in the table changes nothing and reports nothing. */
  for (int i = 0; i < ENTRY_COUNT; ++i)
    if (strcmp(Names[i], entry) == 0) Results[i] = result;
}
EXPORT void NPTest_SetData(uint16_t status, uint16_t signature, float pitch, float yaw) {
  Status = status;
  Signature = signature;
  Pitch = pitch;
  Yaw = yaw;
}
EXPORT const char* NPTest_Log(void) { return Log; }
EXPORT void NPTest_ClearLog(void) { Log[0] = 0; }
EXPORT int NPTest_Profile(void) { return Profile; }
EXPORT int NPTest_Mask(void) { return Mask; }

EXPORT int NP_RegisterWindowHandle(void* window) { return Call(0); }
EXPORT int NP_UnregisterWindowHandle(void) { return Call(1); }
EXPORT int NP_RegisterProgramProfileID(uint16_t id) {
  Profile = id;
  return Call(2);
}
/* The version is written whatever result was scripted, unlike the record of NP_GetData. */
EXPORT int NP_QueryVersion(uint16_t* version) {
  *version = 0x0400;
  return Call(3);
}
EXPORT int NP_RequestData(uint16_t mask) {
  Mask = mask;
  return Call(4);
}
EXPORT int NP_GetData(void* record) {
  const int r = Call(5);
  /* A scripted failure leaves the caller's record untouched. On success bytes 4 to 11 stay as they
     were, and memcpy spares the record any alignment. */
  if (r == 0) {
    unsigned char* b = (unsigned char*)record;
    memcpy(b, &Status, 2);
    memcpy(b + 2, &Signature, 2);
    memcpy(b + 12, &Pitch, 4);
    memcpy(b + 16, &Yaw, 4);
  }
  return r;
}
EXPORT int NP_StartCursor(void) { return Call(6); }
EXPORT int NP_StopCursor(void) { return Call(7); }
#ifndef NP_CLIENT_LEAVE_OUT_RECENTER
EXPORT int NP_ReCenter(void) { return Call(8); }
#endif
EXPORT int NP_StartDataTransmission(void) { return Call(9); }
EXPORT int NP_StopDataTransmission(void) { return Call(10); }
