// The network's sockets over the connection table: opening and closing the
// network, the host's listening TCP and UDP sockets, the guest's connected
// UDP socket, and the per-frame polls that read every entry.
#pragma once
#include <cstdint>

#include "platform/net_sockets.h"

enum { DefaultGamePort = 63392 };
enum { JS_NONE = 0, JS_ACCEPTED = 1 };  // join states past JS_ACCEPTED hold a guest under admission

extern int NetworkInitialised;
extern int IsHost;            // 1 also while no network is open
extern int ListenSocket;      // -1 closed
extern int UdpSocket;         // -1 closed
extern int JoinState;
extern int UdpWorks;          // the guest's datagrams reach the host
extern uint32_t LastUdpSend;  // GameTime of the guest's last datagram
extern uint8_t SessionIdCounter;

// 1 when the network is open (or was already); the host's sockets are opened
// when server is set. Failures become error message lines.
int InitNetwork(int server);
int SetupServerSocket();
// The guest's UDP socket, connected to the host; 0 (and closed) on failure.
int UDPConnect(const char* address, const char* port);
// Closes the sockets, frees every entry and joins the connect threads.
void CloseNetwork();

// The game port of the settings ("Game Port ", else 63392) and the local
// address to bind (the "Game IP " text when it starts with a digit, else any).
int GamePortNumber();
uint32_t GameBindAddress();

int SendUDPToGuest(int index, const void* data, int n);
int SendUDPToHost(const void* data, int n);
// A host with guests in its game.
int IsLiveOnlineHost();
// The table count, less the newest entry while a guest is being admitted.
int CountJoinedConns();
// The table index of the entry serving a connection, -1 with a log line.
int FindIPClientInfo(int connIndex);

// Join-phase traffic: a message of an entry that serves no connection yet
// (admission's; null ignores it) and a datagram from an unknown source that
// is not positions (the UDP hello).
extern void (*JoinMessageHandler)(int index, int length, const uint8_t* body);
extern void (*UdpHelloHandler)(const uint8_t* data, int n, const NetAddress& from);

// Once a frame: the host accepts waiting connections (new entries serve no
// connection until admitted); every entry's waiting bytes are read and cut
// into messages for HandleTCPPacket; a closed or failed stream frees its entry.
void PollConnections();
// Once a frame: every waiting datagram; the host then relays the positions.
void PollUDP();
