// The session's views: the view mode, the look yaw kept per fixed step, the
// outside cameras placed per drawn frame, the in-car camera with its head
// look, and the race scene drawn from them.
#pragma once
#include <cstdint>

struct GameSession;
struct Texture;
class World;

// F1: view 4 with "Driver Pos View ", else 3.
void SetInCarView();
// The camera behind a newly viewed car, the engine-sound copy.
void UpdateViewForCar(GameSession* session);
// Once per drawn frame: the camera of the view mode.
void UpdateCamera(GameSession* session);
// A trackside camera index from the path or the camera zones: itself when
// it names a camera object of the world, else -1.
int CheckedCameraIndex(const World* world, int index);
// The projection factor the frame builds the view matrix with in this view,
// given the normal one.
float ViewProjectionFactor(const GameSession* session, float normal);

// The camera at the viewed car's driver eye; mirror 1 looks back.
void PlaceInCarCamera(GameSession* session, int mirror);
void SetHeadLookAngles(float yaw, float pitch, float roll, float time);
void GetHeadLookAngles(float* yaw, float* pitch, float* roll);
void ResetHeadLook();
void ResetHeadLookFilters();
int IsHeadLookActive();
int IsDashboardShown();

// The race scene from the current camera: the screen (mirror null) or the
// mirror texture.
void DrawGameScene(GameSession* session, Texture* mirror);
