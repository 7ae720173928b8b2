/*
 * Advances the listed bodies by one fixed step. Bodies are first predicted, then joined by nearby
 * movable objects, collided and finally stepped; those that are inactive or out of range leave at
 * the end. Each phase finishes for the whole list before the next begins, because collisions read
 * the predicted positions and hull points of other bodies. The list holds plain pointers and does
 * not own its bodies.
 */
#include "physics/physics_list.h"

#include "physics/car_step_services.h"
#include "physics/float_state.h"
#include "ui/message_lines.h"
#include "physics/rigid_body.h"
#include "physics/vec3_ops.h"
#include "race/race.h"
#include "sound/sound_stream.h"
#include "world/placed_object.h"
#include "world/world.h"

PhysicsList* CurrentPhysicsList = nullptr;
RigidBody* CollidingCar = nullptr;
int CatchingUp = 0;

void SetCurrentPhysicsList(PhysicsList* list) { CurrentPhysicsList = list; }
void ClearCurrentPhysicsList() { CurrentPhysicsList = nullptr; }

void PhysicsList::Clear() {
  Count = 0;
  Report = 1;
}

void PhysicsList::AddRaceCars() {
  Report = 1;
  Count = 0;
  if (!CurrentRace) return;
  for (int i = 0; i < CurrentRace->SlotCount && i < Race::MaxSlots; ++i)
    if (CurrentRace->Slots[i].Car) Add(CurrentRace->Slots[i].Car);
}

int PhysicsList::Add(RigidBody* body) {
  // A full list refuses the body with 0. Nothing checks for a body that is already listed, and
  // Remove takes out just the first match.
  if (Count >= MaxBodies) return 0;
  Bodies[Count++] = body;
  return 1;
}

int PhysicsList::Remove(RigidBody* body) {
  for (int i = 0; i < Count; ++i) {
    if (Bodies[i] != body) continue;
    // Closes the gap by shifting, so the remaining bodies keep their order.
    for (int j = i + 1; j < Count; ++j) Bodies[j - 1] = Bodies[j];
    --Count;
    return 1;
  }
  return 0;
}

static bool IsListed(const PhysicsList& list, const RigidBody* body) {
  for (int i = 0; i < list.Count; ++i)
    if (list.Bodies[i] == body) return true;
  return false;
}

static void BroadPhase(PhysicsList& list, float dt) {
  if (!CurrentWorld) return;
  // Bodies appended below lie past this count and do not pull in further neighbours during the
  // same step.
  const int scanned = list.Count;
  for (int i = 0; i < scanned; ++i) {
    RigidBody* body = list.Bodies[i];
    int c0, c1, r0, r1;
    if (!CurrentWorld->GetGridCells(c0, c1, r0, r1, body->NextPosition.x, body->NextPosition.y,
                                    FloatToFixed(body->Radius)))
      continue;
    for (int row = r0; row <= r1; ++row) {
      for (int col = c0; col <= c1; ++col) {
        for (const GridNode* node = CurrentWorld->MovableGrid[row * World::GridSize + col]; node; node = node->Next) {
          RigidBody* other = node->Object->Body;
          if (!other) continue;
          const Vec3 d = MetresBetween(other->NextPosition, body->NextPosition);
          const float reach = body->Radius + other->Radius;
          if (!(reach * reach > Dot(d, d))) continue;
          // An object can be found through several cells, and a listed one must not be prepared or
          // stepped twice.
          if (IsListed(list, other)) continue;
          if (list.Count < PhysicsList::MaxBodies) {
            list.Bodies[list.Count++] = other;
            // The newcomer missed the preparing loop of StepPhysics, so it is predicted here
            // before the collisions.
            other->PrepareStep(dt);
          } else if (list.Report == 1) {
            AddErrorMessage("Too many physics objects");
            // Silences the message until StepPhysics sees 24 bodies or fewer, so a list hovering
            // near its limit does not repeat it every step.
            list.Report = 0;
          }
        }
      }
    }
  }
}

// Every 100 race steps: knocked objects are counted, leave the list at their
// eighth count and are rebuilt at their places once nothing is near.
static void CountKnockedObjects(PhysicsList& list) {
  if (!CurrentWorld || !CurrentRace || CurrentRace->StepCounter % 100 != 0) return;
  for (int i = 0; i < CurrentWorld->MovableCount; ++i) {
    WorldObject* object = CurrentWorld->Movables[i];
    if (!object->Knocked || !object->Body) continue;
    if (object->Waiting) {
      bool near = false;
      for (int j = 0; j < list.Count && !near; ++j) {
        const int64_t dx = (int64_t)list.Bodies[j]->Position.x - object->X;
        const int64_t dy = (int64_t)list.Bodies[j]->Position.y - object->Y;
        const int64_t larger = (dx < 0 ? -dx : dx) > (dy < 0 ? -dy : dy) ? (dx < 0 ? -dx : dx) : (dy < 0 ? -dy : dy);
        // 0x640000 is 100 m in 16.16. Taking the larger axis distance makes the region a square,
        // and 64-bit differences cannot overflow.
        near = larger < 0x640000;
      }
      if (near) continue;
      PlacedObject::FreePhysics(object);
      PlacedObject::BuildPhysics(object);
      // Only a rebuild that produced a body goes back into the grid.
      if (object->Body) CurrentWorld->GridInsert(object);
      object->Knocked = 0;
      object->Waiting = 0;
      continue;
    }
    RigidBody* body = object->Body;
    if (++body->IdleTicks < 8) continue;
    object->Waiting = 1;
    for (int j = 0; j < list.Count; ++j) {
      if (list.Bodies[j] != body) continue;
      // The last body fills the gap; order is not kept here, unlike in Remove.
      list.Bodies[j] = list.Bodies[--list.Count];
      break;
    }
    if (!body->Active) CurrentWorld->GridRemove(object);
  }
}

void StepPhysics(PhysicsList* list, int FramePosition) {
  SetDefaultFloatState();
  const float dt = 0.01f;
  PhysicsList& bodies = *list;

  for (int i = 0; i < bodies.Count; ++i) {
    RigidBody* body = bodies.Bodies[i];
    if (body->GetKind() == 1) HandleCarResetRequest(body);
    body->PrepareStep(dt);
  }
  BroadPhase(bodies, dt);
  if (bodies.Count <= 24) bodies.Report = 1;

  for (int i = 0; i < bodies.Count; ++i) {
    RigidBody* body = bodies.Bodies[i];
    // Set only around this call, so that CollideWorld and UpdateContacts can tell when a car is
    // colliding.
    CollidingCar = body->GetKind() == 1 ? body : nullptr;
    body->CollideWorld(dt, FramePosition);
    CollidingCar = nullptr;
  }

  const float g = CurrentWorld ? CurrentWorld->Gravity : -9.81f;
  for (int i = 0; i < bodies.Count; ++i) {
    RigidBody* body = bodies.Bodies[i];
    if (body->GetKind() == 1) {
      TakeCarSlipstream(body);
      body->Step(dt, g);
      CountCarStep(body);
    } else {
      body->Step(dt, g);
    }
  }

  CountKnockedObjects(bodies);

  for (int i = 0; i < bodies.Count;) {
    RigidBody* body = bodies.Bodies[i];
    // Bodies of kind 0 are dropped below -20 m or above 80 m; cars are exempt.
    const bool outside = body->GetKind() == 0 && (body->Position.z < -0x140000 || body->Position.z > 0x500000);
    if (!body->Active || outside)
      bodies.Bodies[i] = bodies.Bodies[--bodies.Count];
    else
      ++i;
  }

  SoundStreamFill(list, FramePosition);
  SetDefaultFloatState();
}
