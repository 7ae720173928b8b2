// Layout files ("data\layout\%s.lyt", lesson layouts "data\lesson\%s.lyt")
// and the sending of a layout: every change to the layout, here too, goes as
// packets 45 and 46 through the game packet block, applied when the block
// runs and only from the host's connection.
#pragma once
#include <cstdint>

struct BinaryFile;
struct LayoutObject;
struct Screen;

enum { LayoutFileVersion = 250, LayoutNameSize = 32, LayoutRecordsPerPacket = 16 };

// 0 no layout; 1 saved or loaded as the default; 2 loaded, not the default
// (and every lesson layout); 3 changed since the last save or load.
extern int LayoutStatus;
extern char LayoutName[LayoutNameSize];
extern int LayoutLaps;             // race-length byte of the layout being sent
extern int PendingLayoutObjects;   // records still to send

// 1 when the name may become a layout file name: a plain file name that
// fits the name field.
int IsLayoutNameUsable(const char* name);
// 1 when saved; failures are said over the screen (or as a message).
int SaveLayout(const char* name, Screen* screen);
// The body of a layout: count, race length (the layout's own when -1), the records.
void WriteLayout(BinaryFile& file, int raceLength = -1);
// Opens the layout and queues the clear packet; the records then go by
// SendLayoutPacket. 1 when the file was taken.
int LoadLayout(const char* name, int asDefault);
void SendLayoutStart();
void SendLayoutPacket();
int LoadLessonLayout(const char* name);
// Reads a layout body (after the header) of the file's version; takeLaps
// stores its race length as the setting, add adds each record at once.
// 1 when every record was read and the count was sound.
int ReadLayoutObjects(BinaryFile& file, int version, int takeLaps, int add);
void ReadLayoutObject(BinaryFile& file, LayoutObject* out, int version);
// "data\layout\<track prefix>*.lyt"; the prefix alone into prefix (may be null).
void GetLayoutFileMask(char* mask, int size, char* prefix, int prefixSize);
// The layout forgotten with its world: circles, route, the state above.
void ForgetLayout();
// The layout packets' handlers in the game block.
void InstallLayoutPacketHandlers();
// Packet 45 (12 bytes) and 46 (132 bytes) as the game block runs them.
void ApplyLayoutEdit(const uint8_t* packet);
void AddReceivedLayoutObjects(const uint8_t* packet, int joinPhase);
// Queues a packet 45 with the action (0 add, 1 remove, 2 clear all).
void QueueLayoutEdit(int action, const LayoutObject* record);
