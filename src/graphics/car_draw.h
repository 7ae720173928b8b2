// Drawing cars: the level of detail by distance, the car's light, its
// movable parts, driver and passengers, wheels, body, lamps and helmets
// (Car::DrawCar and friends are declared with the car), and the preview of a
// car outside a race.
#pragma once
#include <cstdint>

class Car;
struct EObject;
struct Mesh;
class ModelMesh;
class ObjectNode;
struct HelmetSkin;

// What the race scene, the garage and the view settings hand the drawing.
struct CarDrawSettings {
  int32_t Cost = 0;          // weight of the cars drawn this frame (4, 2, 1); the race scene clears it
  int32_t Culling = 1;       // 0 while the garage draws its orthographic side and top views
  int32_t ForceDisplay = 0;  // the debug display of wheel and aerodynamic forces
  float ViewedCarSpeed = 0;  // m/s, the speed of the car the camera follows
  float CockpitMirror[2] = {0, 0};  // the cockpit view's mirror offsets: lateral, vertical (m)
  float CustomMirror[2] = {0, 0};   // the custom view's mirror offsets (m)
  int32_t CustomDriver = 0;         // the custom view's value: 0 shows the driver
  int32_t CustomWheel = 1;          // the custom view shows the steering wheel
  // 0 when the car is seen by no camera of the online speed-up; null: always seen.
  int (*OutsideView)(const Car& car) = nullptr;
};
extern CarDrawSettings CarDraw;

// The level whose distance is not below d (16.16), -1 when none is.
int ChooseCarLevel(const EObject* model, int32_t d);
// The cost weight of a car whose distance gives this level: 4, 2 or 1.
int CarLevelCost(int level);
// Wheel detail for a detail distance: 1 near (within 32 m), 2 plain.
int WheelDetailFor(int32_t d);

// The car's model as the drawing reads it (car_draw_model.cpp).
ModelMesh* CarLevelMesh(const Car& car, int level);
Mesh* CarSolidMesh(const Car& car);
Mesh* CarAlphaMesh(const Car& car);
ObjectNode* CarPartSlot(const Car& car, int slot);
Mesh* CarLampMesh(const Car& car, int group);
HelmetSkin* CarHelmetSkin(Car& car);

// The car's light from the light image of its path; 0 when it has none, and
// the caller lights it from the view. shade 0..10, sky and sun colours 0..255.
int LightCarFromPath(Car& car, float* shade, float skyColour[3], int32_t sunColour[3]);

// Draws a car outside a race (garage, car selection). heading and lightTurn
// are 16-bit angles; x, y, z the point looked at and distance the camera's
// distance from it (metres).
void DrawCarPreview(Car& car, int heading, int lightTurn, float x, float y, float z, float distance,
                    float fovFactor);
