// A light: sun colour, hemisphere ambient and direction, written as vertex
// shader constants together with the world-view-projection matrix.
#pragma once
#include "graphics/matrices.h"

class Light {
 public:
  Light();
  virtual ~Light() {}
  virtual void Apply();

  float sunColour[4];
  float secondColour[4];
  float groundFactor[4];
  float skyColour[4];
  float direction[3];
};

extern Light DefaultLight;
extern Light* CurrentLight;
extern Matrix4 LightTransform, WorldViewProjection;

void SetLightVector(float* v, float x, float y, float z, float w);
