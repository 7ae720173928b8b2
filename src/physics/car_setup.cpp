/*
 * Forces a setup record into its allowed ranges and compares two records byte for byte. Clamp
 * works in place, field by field, and CarSetup::Read runs it on each record it accepts. Its last
 * step copies the left side to the right when the symmetric flag is set.
 */
#include "physics/car_setup.h"

#include <cmath>
#include <cstring>

static void Finite(float& v) {
  if (!std::isfinite(v)) v = 0.0f;
}
static void FinitePositive(float& v) {
  if (!std::isfinite(v) || v < 0.0f) v = 0.0f;
}
static void AtMost(uint8_t& v, int most) {
  if (v > most) v = (uint8_t)most;
}
static void Within(uint8_t& v, int least, int most) {
  if (v < least) v = (uint8_t)least;
  if (v > most) v = (uint8_t)most;
}
static void Viscous(uint8_t& v) {
  if (v == 0) v = 1;
  if (v > 20) v = 20;
}

void CarSetup::Clamp(CarSetup* s) {
  AtMost(s->TyreBrand, 4);
  FinitePositive(s->MaxBrakeTorque);
  AtMost(s->RearWing, 30);
  AtMost(s->FrontWing, 15);
  s->Zero10 = s->Zero11 = 0;
  Within(s->Lock, 9, 45);
  AtMost(s->ParallelSteer, 100);
  Within(s->BrakeBalance, 5, 95);
  AtMost(s->EngineBrake, 100);
  AtMost(s->CentreDiff, 1);
  Viscous(s->CentreViscous);
  s->Zero18 = 0;
  Within(s->TorqueSplit, 5, 95);
  // The top word is kept out of the ratios; 65534 still gives just under 7.5 in SetupRatio.
  if (s->FinalDrive == 65535) s->FinalDrive = 65534;
  for (uint16_t& g : s->Gears)
    if (g == 65535) g = 65534;
  // An option out of range falls back to 0, not to the nearest limit.
  if (s->Option > 16) s->Option = 0;
  Within(s->TractionSlip, 20, 100);
  Within(s->TractionSpeed, 5, 20);
  for (AxleSetup& a : s->Axles) {
    Finite(a.RideHeight);
    FinitePositive(a.Stiffness);
    FinitePositive(a.BumpDamping);
    FinitePositive(a.ReboundDamping);
    FinitePositive(a.AntiRoll);
    FinitePositive(a.Spare);
    AtMost(a.Toe, 18);
    AtMost(a.Caster, 240);
    AtMost(a.TyreType, 7);
    a.Zero27 = 0;
    AtMost(a.CamberLeft, 90);
    AtMost(a.CamberRight, 90);
    a.Zero30 = a.Zero31 = 0;
    AtMost(a.Differential, 3);
    Viscous(a.Viscous);
    Within(a.PowerLock, 10, 80);
    Within(a.CoastLock, 10, 80);
  }
  // Comes last, so the right side receives camber that is already limited.
  if (s->Flags & SymmetricBit) CopyAxleSettings(s);
}

void CarSetup::CopyAxleSettings(CarSetup* s) {
  for (AxleSetup& a : s->Axles) {
    a.CamberRight = a.CamberLeft;
    a.PressureRight = a.PressureLeft;
  }
}

// The record has no padding bytes, so memcmp sees only fields; 0.0 and -0.0 still count as
// different.
int CarSetup::Equals(const CarSetup* a, const CarSetup* b) { return memcmp(a, b, sizeof(CarSetup)) == 0; }
