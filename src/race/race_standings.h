// The results table and the race-order list as interface elements.
#pragma once

struct GameSession;

// The race's results, one element per cell (nothing without results).
void AddResultsTable(const GameSession& session, int letterbox);
// The race order at the right edge, the viewed car marked (with bit 12 of
// "Screen Options " and an order of two or more).
void AddRaceOrder(const GameSession& session, int letterbox);
