// What the physics tells a running lesson.
#pragma once

class RigidBody;

// The car that a lesson of the kind that forbids contact watches, else null.
extern RigidBody* LessonCar;

struct LessonScreen {
  // Marks that the watched car hit another car.
  static void NotifyHit();
};
