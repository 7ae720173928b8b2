// The wheel and axle steps of the car's setup application, kept here under
// their own names until the car object exists; the car's ApplySetup and
// SetWheelGeometry call them with the values the car holds:
//   camber and toe bytes of the wheel's axle and side from the car setup,
//   WheelbaseExtra of the car (0 without definition flag 14),
//   RemoteCar of the car.
#pragma once

struct Axle;
struct Wheel;

namespace CarSeam {

// Car::SetWheelGeometry: the lateral geometry of a wheel of suspension type
// 0, 1, 2 or 5 from its setup camber byte (45 upright).
void SetWheelGeometry(Wheel& wheel, const Axle& axle, int camberByte, float wheelbaseExtra);

// The suspension part of ApplySetup for one wheel whose Side, Position and
// BaseHeight (the axle's ride height) are already set: type, pick-up points,
// travel, toe and the geometry for its type, then the geometry update.
void SetUpWheelSuspension(Wheel& wheel, const Axle& axle, int toeByte, int camberByte, float wheelbaseExtra);

// ApplySetup's axle constants of the heat model; one heat segment for a
// remote car, else sixteen. Needs the axle's derived dimensions (radius,
// tread width) from Axle::BuildTyreProfile.
void SetAxleHeatConstants(Axle& axle, int remoteCar);

// ApplySetup's tyre air mass from the set pressure. The air keeps its
// temperature: its heat is scaled with its mass (a tyre without air yet
// takes the heat of 20 C).
void SetTyreAirMass(Wheel& wheel, const Axle& axle);

}  // namespace CarSeam
