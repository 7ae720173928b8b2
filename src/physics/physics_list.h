// The bodies of one physics step and the step itself.
#pragma once
#include <cstdint>

class RigidBody;

struct PhysicsList {
  enum { MaxBodies = 64 };
  int32_t Report{1};  // 1 while the overflow message may be shown
  int32_t Count{};
  RigidBody* Bodies[MaxBodies]{};

  void Clear();
  void AddRaceCars();
  int Add(RigidBody* body);
  int Remove(RigidBody* body);
};

extern PhysicsList* CurrentPhysicsList;
// The car whose collision runs inside StepPhysics, else null.
extern RigidBody* CollidingCar;
// Set while a remote car is caught up on its own.
extern int CatchingUp;

void SetCurrentPhysicsList(PhysicsList* list);
void ClearCurrentPhysicsList();

// One step of 0.01 s. FramePosition: 0 when more steps follow in this frame,
// 1 for the last of several, 2 for the frame's only step.
void StepPhysics(PhysicsList* list, int FramePosition);
