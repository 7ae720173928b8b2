// What typed commands ask of the online game (least form until the network
// session lands: no online game runs, so nothing is sent).
#pragma once
#include <cstdint>

#include "net/game_blocks.h"

enum { ONLINE_NONE = 0, ONLINE_HOST = 1, ONLINE_GUEST = 2 };
extern int OnlineMode;
extern uint32_t AllowedCarMask;  // bit per car of the car table
extern char JoinAddress[16];
extern char JoinPort[8];
extern char HostReplyText[128];

// 0 when the text is no host command (it is then chat), 1 done, 2 a reply
// waits in HostReplyText.
int ExecuteHostCommand(const char* text, int connection);
// {n + 1, 1, packet}: one game packet to table entry index (net/ip_clients.cpp).
void SendPacketToConn(int index, const void* data, int length);
// 0 while a passed race vote is due within 200 hundredths (the cars' flag
// and report packets wait), else 1.
int NoPendingVoteAction();
class Car;
// Whether this lap ends the car's race.
int IsFinishLap(int laps, int32_t totalTime, const Car* car);
// Set from the host's packet 32 (a guest is connecting) until it is admitted
// or failed (packets 20, 33).
extern int PlayerConnecting;
// 1 while a player connects (and the action waits): "Can't %s - a player is
// connecting" names the action (null: no line).
int CheckBusyForAction(const char* action);
void SendPlayerFlags();
void SendPlayerUpdate();
void RequestJoin();
void RequestSpectate();
void RequestLeave();
// Asks for the race to end: this computer's own request 0 in its block.
void RequestEndRace();
void SendAIJoinRequest();
// A guest sends one game packet to the host at once.
void SendPacketToHost(const void* data, int length);
// The host asks its guests for odometer reports (packet 48).
extern int OdometerReports;
// Set while this computer is logged in to the master server.
extern int LoggedInToMaster;
