#include "physics/car_report.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "physics/car.h"
#include "physics/car_tables.h"

int CompileCarSources(const char* folder, CarSource* out) {
  for (int i = 0; i < CAR_COUNT; ++i) {
    const std::string path = std::string(folder) + "/cars/" + CarTable[i].Code + ".txt";
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    if (!in || !CompileCarSource(text.str(), &out[i], &error)) {
      fprintf(stderr, "%s: %s\n", path.c_str(), in ? error.c_str() : "cannot be read");
      return 0;
    }
    if (out[i].Code != CarTable[i].Code) {
      fprintf(stderr, "%s: the code is not %s\n", path.c_str(), CarTable[i].Code);
      return 0;
    }
  }
  return 1;
}

std::string WriteCarBlocksSource(const CarSource* blocks) {
  std::string s = "// Written by kivora_cars from content/cars/*.txt; do not edit by hand.\n";
  char line[64];
  for (int i = 0; i < CAR_COUNT; ++i) {
    s += std::string("static const unsigned char kBlock") + blocks[i].Code + "[] = {";
    for (size_t k = 0; k < blocks[i].Block.size(); ++k) {
      snprintf(line, sizeof line, "%s%u,", k % 20 ? "" : "\n    ", blocks[i].Block[k]);
      s += line;
    }
    s += "\n};\n";
  }
  s += "const CarDataBlock CarDataBlocks[19] = {\n";
  for (int i = 0; i < CAR_COUNT; ++i)
    s += std::string("    {kBlock") + blocks[i].Code + ", (int)sizeof kBlock" + blocks[i].Code + "},\n";
  s += "};\n";
  return s;
}

float FrontWeightShare(const Car& car) {
  if (!(car.Wheelbase > 0.0f)) return 0.0f;
  return (car.CarCentreOfMass.y - car.AxleY[0]) / car.Wheelbase;
}

std::string DescribeCar(const Car& car, const char* carClass) {
  char text[512];
  std::string s;
  const Engine& e = car.CarEngine;
  snprintf(text, sizeof text,
           "%s (%s, %s): mass %.0f kg (kerb %.0f), centre of mass (%.3f, %.3f, %.3f) m, %.1f %% front, "
           "top speed about %.0f km/h\n",
           car.CarCode, carClass, LongCarName(CarTable[FindCarCode(car.CarCode)].Name), car.BodyMass, car.KerbMass,
           car.CarCentreOfMass.x, car.CarCentreOfMass.y, car.CarCentreOfMass.z, 100.0f * FrontWeightShare(car),
           car.TopSpeedEstimate * 3.6f);
  s += text;
  char a[96], b[96], c[96];
  e.FormatSpecText(a, b, c, (int)sizeof a);
  snprintf(text, sizeof text, "  %s; %s; %s; rev limit %.0f rpm\n  rpm/Nm/kW:", a, b, c, e.RevLimit * 60.0f / 6.2831853f);
  s += text;
  const float g = (e.Flags & Engine::TurboBit) ? 1.0f + e.MaxBoost : 1.0f;
  for (int k = 1; k <= 8; ++k) {
    const float w = e.RevLimit * (float)k / 8.0f;
    const float t = e.GetTorqueCurve(w) * g + e.GetFrictionTorque(w);
    snprintf(text, sizeof text, " %.0f/%.0f/%.0f", w * 60.0f / 6.2831853f, t, t * w * 0.001f);
    s += text;
  }
  s += "\n";
  return s;
}
