// The performance ranges of the car classes (0-100 km/h, top speed, steady
// lateral acceleration at 100 km/h, stopping distance from 100 km/h), and the
// class a built-in car's source names.
#pragma once
#include <fstream>
#include <sstream>
#include <string>

#include "physics/car_definition_source.h"

struct ClassRange {
  const char* Class;
  float Accel[2], Top[2], Lateral[2], Braking[2];  // s, km/h, g, m
};

inline const ClassRange CarClasses[] = {
    {"fwd_hatchback", {7.5f, 10.0f}, {185, 210}, {0.85f, 1.0f}, {34, 42}},
    {"saloon_gt", {6.5f, 8.5f}, {200, 235}, {0.85f, 1.0f}, {34, 41}},
    {"turbo_saloon_gt", {5.0f, 6.8f}, {225, 260}, {0.9f, 1.05f}, {33, 40}},
    {"roadster", {5.0f, 7.0f}, {190, 220}, {0.95f, 1.1f}, {32, 38}},
    {"mid_rear_engined", {4.0f, 5.5f}, {250, 290}, {0.95f, 1.15f}, {31, 37}},
    {"buggy", {5.0f, 7.5f}, {150, 185}, {0.75f, 0.95f}, {38, 48}},
    {"gtr", {3.3f, 4.8f}, {230, 285}, {1.4f, 1.9f}, {26, 32}},
    {"small_single_seater", {3.8f, 5.5f}, {190, 235}, {1.4f, 1.9f}, {25, 31}},
    {"larger_formula", {2.9f, 3.8f}, {260, 300}, {1.8f, 2.6f}, {20, 26}},
    {"grand_prix", {2.4f, 3.2f}, {310, 350}, {2.0f, 3.0f}, {16, 22}},
};

// The class a car's source names (content/cars/<code>.txt), null unknown.
inline const ClassRange* CarClassOf(const char* code) {
  std::ifstream in(std::string(KIVORA_SOURCE_DIR "/content/cars/") + code + ".txt");
  std::stringstream text;
  text << in.rdbuf();
  CarSource source;
  std::string error;
  if (!CompileCarSource(text.str(), &source, &error)) return nullptr;
  for (const ClassRange& r : CarClasses)
    if (source.Class == r.Class) return &r;
  return nullptr;
}
