// What the rest of the program asks of the online game: the race requests
// (end, restart, qualify, spectate, join), the local player's changes and
// the queries of other screens.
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
extern int TrackChanging;  // the host's track change is under way
// Packet 26 when the local player's option flags changed.
void SendPlayerFlags();
// After the player options change: name and plate, driver model, helmet,
// side (refused while a player connects or for a name another uses).
void SendPlayerUpdate();
// "Could not join : Start is blocked", "No car selected", else the request.
void RequestJoin();
void RequestSpectate();
void RequestLeave();
// The race requests (17): a guest asks at most once per 4 seconds, and not
// for what its own vote already holds.
void RequestEndRace();
void RequestRestart();
void RequestQualify();
// Whether a car stands within 6 m of the layout's start point.
int IsStartBlocked();
extern int SpectateForStart;  // a restart was asked as spectating the start
void SendAIJoinRequest();
// A guest sends one game packet to the host at once.
void SendPacketToHost(const void* data, int length);
// The host asks its guests for odometer reports (packet 48).
extern int OdometerReports;
// Set while this computer is logged in to the master server.
extern int LoggedInToMaster;
