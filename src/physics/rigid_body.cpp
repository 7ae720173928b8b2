// Building a body: contact arrays, bounds and the mass of its hull.
#include "physics/rigid_body.h"

#include "physics/vec3_ops.h"

void RigidBody::Init(int collideBodies, int active, WorldObject* owner) {
  CollideBodies = (uint8_t)collideBodies;
  Active = (uint8_t)active;
  Owner = owner;
  Mass = 0.0f;
  CentreOfMass = Vec3{};
  Inertia = Matrix3{};
}

// Orientation must be set beforehand, since the world normals are derived from it. Contact points
// lose their history but keep their local positions.
void RigidBody::Reset() {
  Wake = 0;
  InWorld = 1;
  IdleTicks = 0;
  Velocity = AngularMomentum = ImpulseSum = AngularImpulseSum = StepOffset = Vec3{};
  for (int i = 0; i < PointCount; ++i) Points[i].Init();
  for (int i = 0; i < FaceCount; ++i) Faces[i].WorldNormal = Times(Orientation, Faces[i].LocalNormal);
}

void RigidBody::FreeContacts() {
  delete[] Points;
  delete[] Faces;
  // Nulls the pointers after the delete, so a repeated call, such as the destructor's, has nothing
  // left to free.
  ClearContacts();
}

// Forgets the arrays without freeing them; a caller that still owns them must use FreeContacts.
void RigidBody::ClearContacts() {
  Points = nullptr;
  PointCount = 0;
  Faces = nullptr;
  FaceCount = 0;
}

void RigidBody::AllocateContacts(int pointCount, int faceCount) {
  FreeContacts();
  Points = pointCount > 0 ? new ContactPoint[pointCount]() : nullptr;
  PointCount = pointCount > 0 ? pointCount : 0;
  // New faces have null corners. They must be pointed at contact points before the mass or
  // collision code reads them.
  Faces = faceCount > 0 ? new HullFace[faceCount]() : nullptr;
  FaceCount = faceCount > 0 ? faceCount : 0;
}

void RigidBody::ComputeBounds() {
  // Starting from 0 keeps the origin inside the box: points with y from 0.2 to 0.8 give bounds of
  // 0.8 and 0.
  float maxY = 0.0f, minY = 0.0f, maxX = 0.0f, minX = 0.0f;
  for (int i = 0; i < PointCount; ++i) {
    const Vec3& p = Points[i].Local;
    if (p.y > maxY) maxY = p.y;
    if (p.y < minY) minY = p.y;
    if (p.x > maxX) maxX = p.x;
    if (p.x < minX) minX = p.x;
  }
  Bounds[0] = maxY;
  Bounds[1] = minY;
  Bounds[2] = maxX;
  Bounds[3] = minX;
}

// The spread of one triangle about its centroid along one pair of axes.
static float SpreadTerm(float e0a, float e1a, float e2a, float e0b, float e1b, float e2b) {
  const float same = e2a * e2b + e1a * e1b + e0a * e0b;
  const float mixed = e0a * e1b + e1a * e0b + e0a * e2b + e2a * e0b + e1a * e2b + e2a * e1b;
  // Offsets from the centroid sum to zero, so mixed equals -same and the result is 1.5 x same.
  // With the caller's 1/18 this becomes the 1/12 of a flat triangle.
  return same - 0.5f * mixed;
}

void RigidBody::ComputeDragArea(float density) {
  const float third = 0x1.555556p-2f;    // 0.33333334
  const float eighteenth = 0x1.c71c72p-5f;  // 0.055555556
  float mass = 0.0f;
  Vec3 moment{};
  for (int i = 0; i < FaceCount; ++i) {
    const Vec3 &a = Faces[i].Corners[0]->Local, &b = Faces[i].Corners[1]->Local, &c = Faces[i].Corners[2]->Local;
    // Half the cross product is the triangle's area, and density makes it a mass: right-angled
    // edges of 2 m and 1 m at 10 kg per square metre give 10 kg.
    const float area = Length(Cross(b - a, c - a)) * 0.5f * density;
    mass += area;
    moment += (a + b + c) * third * area;
  }
  Mass = mass;
  // A hull without area keeps its centre at the origin instead of dividing by zero.
  CentreOfMass = mass != 0.0f ? moment * (1.0f / mass) : Vec3{};

  float xx = 0, yy = 0, zz = 0, xy = 0, xz = 0, yz = 0;
  for (int i = 0; i < FaceCount; ++i) {
    const Vec3 &a = Faces[i].Corners[0]->Local, &b = Faces[i].Corners[1]->Local, &c = Faces[i].Corners[2]->Local;
    const float area = Length(Cross(b - a, c - a)) * 0.5f * density;
    const Vec3 g = (a + b + c) * third;
    const Vec3 e0 = a - g, e1 = b - g, e2 = c - g;
    const float f = area * eighteenth;
    const float sx = f * SpreadTerm(e0.x, e1.x, e2.x, e0.x, e1.x, e2.x);
    const float sy = f * SpreadTerm(e0.y, e1.y, e2.y, e0.y, e1.y, e2.y);
    const float sz = f * SpreadTerm(e0.z, e1.z, e2.z, e0.z, e1.z, e2.z);
    xx += area * (g.y * g.y + g.z * g.z) + sy + sz;
    yy += area * (g.x * g.x + g.z * g.z) + sx + sz;
    zz += area * (g.x * g.x + g.y * g.y) + sx + sy;
    xy += area * g.x * g.y + f * SpreadTerm(e0.x, e1.x, e2.x, e0.y, e1.y, e2.y);
    xz += area * g.x * g.z + f * SpreadTerm(e0.x, e1.x, e2.x, e0.z, e1.z, e2.z);
    yz += area * g.y * g.z + f * SpreadTerm(e0.y, e1.y, e2.y, e0.z, e1.z, e2.z);
  }
  // Move the tensor from the origin to the centre of mass.
  const Vec3& m = CentreOfMass;
  xx -= mass * (m.y * m.y + m.z * m.z);
  yy -= mass * (m.x * m.x + m.z * m.z);
  zz -= mass * (m.x * m.x + m.y * m.y);
  xy -= mass * m.x * m.y;
  xz -= mass * m.x * m.z;
  yz -= mass * m.y * m.z;
  Inertia = Matrix3{{xx, -xy, -xz, -xy, yy, -yz, -xz, -yz, zz}};
  InverseInertia.SetInverseOf(Inertia);

  float largest = 0.0f;
  // Measured from the origin, not the centre of mass, because the range tests place this radius
  // around the body's position.
  for (int i = 0; i < PointCount; ++i) {
    const float d = Length(Points[i].Local);
    if (d > largest) largest = d;
  }
  Radius = largest;
}
