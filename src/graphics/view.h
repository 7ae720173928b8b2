// The camera: where the eye is and where it looks, the screen rectangle it
// fills and the light and sky colours of the scene. Positions are 16.16
// metres, directions 16.16 unit vectors, angles 16-bit (65536 a full turn).
#pragma once
#include <cstdint>

#include "frame/fixed_point.h"
#include "ui/colours.h"

struct View {
  FixedVec Position;
  FixedVec Direction;            // from the scene back towards the eye
  FixedVec WorldLightDirection;  // towards the diffuse light, world axes
  FixedVec LightDirection;       // the same in camera axes
  FixedVec AmbientDirection;     // world up in camera axes
  FixedVec HalfVector;           // specular half vector, camera axes
  FixedVec HighlightDirection;   // second highlight, camera axes
  int32_t WidthFactor;           // 16.16, 2 tan(half the horizontal field of view)
  int32_t HeightFactor;          // 16.16, WidthFactor x height / width
  int32_t CentreX, CentreY;      // pixels, the view axis on the screen
  int32_t HorizonY;              // pixel row of the horizon
  int32_t Reserved;
  int32_t Specular;
  int32_t FocalPixels;     // pixels per unit of lateral offset at unit depth
  int32_t DistanceFactor;  // 16.16
  float HalfWidthFactor;
  float Floats[3];
  int32_t Heading, Pitch, Roll;  // 16-bit angles
  Colour4 GroundColour, SpareColour, SkyHighColour, SkyLowColour, SunColour;
  int32_t LightColour[3];      // sun colour bytes x intensity
  int32_t SkyColour[3];        // sky-high colour bytes
  int32_t HighlightColour[3];  // second highlight colour
  // Values the light schemes replace.
  float SchemeFactor;
  int32_t SchemeDistance;  // 16.16
  FixedVec SchemeOffset;
  // Set by a camera that turns with what it sits in (roll, tilt): the rows
  // right, up and forward used in place of those built from Direction.
  int32_t HasAxes;
  FixedMatrix Axes;

  // Clears the record, sets the eye and the light and makes the view current.
  void Init(const FixedVec& position, const FixedVec& direction, int32_t widthFactor, int32_t distanceFactor,
            const FixedVec& lightDirection);
  // Light colour, sky colour and the ambient terms from the configured sun.
  void UpdateLightColours();
};

extern View MainView;
extern View* CurrentView;
// Rows: the camera's right, up and forward axes in world coordinates.
extern FixedTransform CameraMatrix;
// Side planes of the view in camera space, 16.16 unit normals: left, right, bottom, top.
extern FixedVec ClipPlanes[4];
// Float copies of the light and ambient directions for the vertex shaders.
extern Vec3 LightDirectionFloat, AmbientDirectionFloat;
// The ambient hemisphere of the vertex lighting: bottom colour and gain to the top.
extern uint8_t AmbientBase[3];
extern int32_t AmbientRange[3];
// The software fill's view in quarter pixels: edges, centre and focal length.
struct SoftFillView {
  int Left, Right, Top, Bottom, CentreX, CentreY, Focal;
};
extern SoftFillView SoftFillClip;

void UpdateViewMatrix();
// Hands the current view's light (directions in camera axes, colours and the
// ambient hemisphere) to the vertex lighting; the view set-up calls it.
void UseViewLights();
void SetFullScreenView();
void SetupView(int left, int top, int right, int bottom, int centreX, int centreY);
void SetOrthoProjection(float size);
// Screen units -1..1 (y down); 1 only when the point is in front and on screen.
int ProjectToScreen(const FixedVec& point, float* x, float* y);
void GetViewAxes(Vec3* right, Vec3* forward, Vec3* up);
// Columns: right, up and forward.
void GetViewBasis(Matrix3* out);
// The same axes for a camera whose direction is the given one.
void GetDirectionBasis(const FixedVec& direction, Matrix3* out);
void SetViewDirectionFromAngles();
