// The game frame's instruments and in-car panels: the cockpit dashboard
// texture, its on-screen fallback, the on-screen dials, the wheel panels,
// the live settings and pit instructions, and the suspension overlay.
#pragma once

struct GameSession;

// Before the scene: the cockpit dashboard of the viewed car into its texture.
void DrawSessionDashboard(GameSession* session);
// After the scene: the dashboard texture the car drawing did not use.
void DrawDashboardFallback();
// The suspension views of the viewed car's axles (overlay mode 1); 1 when drawn.
int DrawSuspensionOverlay(GameSession* session);
// The on-screen dials and the in-car panels above the picture's lower edge.
void DrawInCarDisplays(GameSession* session, float panelTop);
// Arrows and Enter for the open panel; 1 when the panel took the key.
int InCarPanelKey(GameSession* session, int code);
