/*
 * Holds the constant rows that the header's lookups pick by tyre type or surface kind; position is
 * the only link, so row order must match the numbering used elsewhere.
 */
#include "physics/tyre_tables.h"

const char* const TyreCompoundNames[TyreTypeCount] = {"SLICK_R1",   "SLICK_R2",    "SLICK_R3", "SLICK_R4",
                                                      "ROAD_SUPER", "ROAD_NORMAL", "HYBRID",   "KNOBBLY"};

// Down the four slicks the optimum rises from 70 to 115 while the wear rate falls.
const TyreCompound TyreCompounds[TyreTypeCount] = {
    {1.0f, 70.0f, 900.0f, 2.8e-08f},  {1.0f, 85.0f, 860.0f, 2.0e-08f}, {1.0f, 100.0f, 820.0f, 1.4e-08f},
    {1.0f, 115.0f, 780.0f, 1.0e-08f}, {0.6f, 60.0f, 450.0f, 1.2e-08f}, {0.5f, 50.0f, 300.0f, 9.0e-09f},
    {0.6f, 50.0f, 450.0f, 1.5e-08f},  {0.5f, 40.0f, 300.0f, 9.0e-09f},
};

// Loose is 1 for kinds 2, 3, 4, 5, 8 and 11, the same ones FillRow gives its loose grip values.
const TyreSurface TyreSurfaces[SurfaceKindCount] = {
    {0.12f, 0.0f, 0, 240, 1, 0},   {0.12f, 0.0f, 0, 240, 1, 0},  {0.24f, 0.05f, 1, 200, 0, 8},
    {0.18f, 0.03f, 1, 160, 0, 8},  {0.24f, 0.3f, 1, 180, 0, 16}, {0.2f, 0.02f, 1, 180, 0, 16},
    {0.12f, 0.0f, 0, 220, 1, 0},   {0.12f, 0.0f, 0, 220, 1, 0},  {0.24f, 0.5f, 1, 140, 0, 8},
    {0.12f, 0.0f, 0, 220, 0, 0},   {0.12f, 0.0f, 0, 220, 0, 0},  {0.24f, 0.05f, 1, 200, 0, 8},
    {0.12f, 0.0f, 0, 240, 1, 0},   {0.01f, 0.0f, 0, 100, 0, 0},  {0.12f, 0.0f, 0, 240, 1, 0},
    {0.12f, 0.0f, 0, 240, 1, 0},   {0.12f, 0.0f, 0, 240, 1, 0},
};
