/*
 * Defines the shared car pointer, which is null at program start.
 */
#include "screens/lesson_screen.h"

RigidBody* LessonCar = nullptr;

void LessonScreen::NotifyHit() {}
