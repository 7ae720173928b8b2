/*
 * Reads figures and skeletons from one file, turns each skeleton into an array of bodies and
 * joints at rest, and builds drawable nodes from the figures. Load runs ReadFile and then
 * BuildMeshes, which indexes skeletons and limbs without checks because ReadSkeletons has already
 * tested them. The file data stays in memory beside the built data, so Rebuild can make the latter
 * again without the file. Entries point into FigureMeshes and the body arrays are counted by
 * SkeletonCount, so FreeMeshes has to run before FreeFileData.
 */
#include "graphics/human_system.h"

#include <cmath>
#include <cstdio>

#include "frame/binary_file.h"
#include "graphics/file_room.h"
#include "graphics/model_build.h"
#include "graphics/model_mesh.h"
#include "graphics/object_node.h"
#include "platform/message_box.h"

namespace {

// One level of a figure for one colour row, every vertex in the bone frame of
// its limb.
ObjectNode* BuildFigureLevel(EObject* object, int level, int colourRow, const ModelLimb* limbs,
                             const FixedTransform* rest) {
  ModelMesh* node = new ModelMesh();
  node->Reset();
  // Materials are resolved first because the mesh is built with them. The caller owns the node.
  ResolveModelMaterials(object, 0, 0, 0, 0xffffffffu);
  BuildModelMesh(object, node, nullptr, nullptr, level, 0, colourRow, limbs, rest, 0x10000, 0x10000, 0xffffffffu, 0);
  return node;
}

}  // namespace

namespace HumanSystem {
int Loaded = 0;
int SkeletonCount = 0;
int FigureMeshCount = 0;
Skeleton* Skeletons = nullptr;
BodyArray* BodyArrays = nullptr;
FigureMesh* FigureMeshes = nullptr;
FigureEntry* Entries = nullptr;
int EntryCount = 0;
}  // namespace HumanSystem

namespace {

const char kHumanPath[] = "data\\hmn\\hmn.hmn";
// These match the reads below: a limb is flags 4, half sizes 12, position 12, angles 12 and colour
// 4, which makes 44; a joint is 8 + 12 + 12 + 8 + 8 = 48. A change to either Read has to change
// them too.
const int kLimbBytes = 44, kJointBytes = 48;
const int kMinFigureBytes = 12 + 68;        // its three words and an empty object record
const int kMinSkeletonBytes = 12;           // density and two counts
const int kMinPartBytes = 24 + 12;          // two words, the name and an empty animation
const int kMaxBodies = 256;                 // point limbs are bytes; animations hold at most this

Vec3 Metres(const FixedVec& v) { return Vec3{FixedToFloatValue(v.x), FixedToFloatValue(v.y), FixedToFloatValue(v.z)}; }

Matrix3 Transposed(const Matrix3& a) {
  return Matrix3{{a.m[0], a.m[3], a.m[6], a.m[1], a.m[4], a.m[7], a.m[2], a.m[5], a.m[8]}};
}

// Rotations about z by a, x by b and y by c, multiplied in that order.
Matrix3 JointFrame(float a, float b, float c) {
  const float ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
  const float cc = std::cos(c), sc = std::sin(c);
  const Matrix3 rz{{ca, -sa, 0, sa, ca, 0, 0, 0, 1}};
  const Matrix3 rx{{1, 0, 0, 0, cb, -sb, 0, sb, cb}};
  const Matrix3 ry{{cc, 0, sc, 0, 1, 0, -sc, 0, cc}};
  Matrix3 zx, out;
  rz.Multiply(rx, zx);
  zx.Multiply(ry, out);
  return out;
}

// Body B's axes with its second and third columns turned about its first by b.
Matrix3 HingeFrame(const Matrix3& r, float b) {
  // The first column, the hinge axis, is left as it is. At 90 degrees the second column becomes
  // the old third, and the third becomes the old second negated.
  const float cb = std::cos(b), sb = std::sin(b);
  Matrix3 f = r;
  for (int row = 0; row < 3; ++row) {
    const float c1 = r.m[row * 3 + 1], c2 = r.m[row * 3 + 2];
    f.m[row * 3 + 1] = cb * c1 + sb * c2;
    f.m[row * 3 + 2] = -sb * c1 + cb * c2;
  }
  return f;
}

// Walks the child objects too. With 3 limbs, a point may name limb 0, 1 or 2; a single larger
// number fails the whole object.
bool PointLimbsInRange(const EObject* o, int limbCount) {
  for (int i = 0; i < o->PointCount; ++i)
    if (o->Points[i].Limb >= limbCount) return false;
  for (int i = 0; i < o->ChildCount; ++i)
    if (!PointLimbsInRange(&o->Children[i], limbCount)) return false;
  return true;
}

// Also serves a file that was read halfway, since the readers store their counts before filling
// the elements. Clearing pointers and counts makes a second call harmless.
void FreeFileData() {
  using namespace HumanSystem;
  delete[] Skeletons;
  Skeletons = nullptr;
  SkeletonCount = 0;
  for (int i = 0; i < FigureMeshCount; ++i) EObject::Free(&FigureMeshes[i].Object);
  delete[] FigureMeshes;
  FigureMeshes = nullptr;
  FigureMeshCount = 0;
}

int ReadFigures(BinaryFile& file, int version) {
  using namespace HumanSystem;
  const int count = file.ReadInt();
  // The count is tested against the bytes left before it sizes an allocation, so a damaged file
  // cannot ask for a huge array.
  if (file.PastEnd || !FileHasRoom(file, count, kMinFigureBytes)) return 0;
  FigureMeshes = new FigureMesh[count > 0 ? count : 1];
  FigureMeshCount = count;
  for (int i = 0; i < count; ++i) {
    FigureMesh& f = FigureMeshes[i];
    f.Flags = file.ReadInt();
    f.SkeletonIndex = file.ReadInt();
    f.Value = file.ReadFloat();
    if (file.PastEnd || !EObject::Read(&f.Object, file, version, 1)) return 0;
  }
  return 1;
}

int ReadSkeletons(BinaryFile& file, int version) {
  using namespace HumanSystem;
  const int count = file.ReadInt();
  if (file.PastEnd || !FileHasRoom(file, count, kMinSkeletonBytes)) return 0;
  Skeletons = new Skeleton[count > 0 ? count : 1];
  SkeletonCount = count;
  for (int i = 0; i < count; ++i)
    if (!Skeleton::Read(&Skeletons[i], file, version)) return 0;
  // Every figure is posed by a skeleton that has a limb for each of its points.
  for (int i = 0; i < FigureMeshCount; ++i) {
    const FigureMesh& f = FigureMeshes[i];
    // This check has to wait until both lists are read, as the figures come first in the file.
    if (f.SkeletonIndex < 0 || f.SkeletonIndex >= count) return 0;
    if (!PointLimbsInRange(&f.Object, Skeletons[f.SkeletonIndex].LimbCount)) return 0;
  }
  return 1;
}

}  // namespace

// ---- Limbs and joints ----

void LimbRecord::Read(LimbRecord* limb, BinaryFile& file) {
  limb->Flags = file.ReadInt();
  // Not stored in the file; Skeleton::BuildBodyArray assigns it.
  limb->FirstBody = 0;
  for (float& h : limb->Half) h = file.ReadFloat();
  limb->Position.x = file.ReadInt();
  limb->Position.y = file.ReadInt();
  limb->Position.z = file.ReadInt();
  for (float& a : limb->Angles) a = file.ReadFloat();
  ReadColour4(&limb->Colour, file);
}

// Treats the limb as a solid box of even density, with Half holding half its side lengths. Fills
// one body, or both of a mirrored pair, with the same values; PlaceBodies tells them apart.
void LimbRecord::SetUpBodies(LimbRecord* limb, LimbBody* bodies, float density) {
  const float x = limb->Half[0], y = limb->Half[1], z = limb->Half[2];
  const Vec3 corners[8] = {{x, y, z},   {-x, y, z},   {x, -y, z},   {-x, -y, z},
                           {x, y, -z},  {-x, y, -z},  {x, -y, -z},  {-x, -y, -z}};
  for (int k = 0; k < limb->BodyCount(); ++k) {
    LimbBody& b = bodies[k];
    // Half sizes 0.1, 0.2 and 0.05 at density 1000 give 8 * 0.001 * 1000 = 8.
    b.Mass = 8.0f * x * y * z * density;
    for (int i = 0; i < 8; ++i) b.Points[i].Local = corners[i];
    b.ComputeBounds();
    // Half the box's diagonal, so a sphere of this radius about the centre reaches all eight
    // corners.
    b.Radius = std::sqrt(x * x + y * y + z * z);
    // Both scale with the mass, so light and heavy limbs answer a given displacement with the same
    // acceleration.
    b.Stiffness = b.Mass * 1000.0f;
    b.Damping = b.Mass * 50.0f;
    const float third = b.Mass / 3.0f;
    // For the same box, ix is 8 / 3 * (0.04 + 0.0025), about 0.113.
    const float ix = third * (y * y + z * z), iy = third * (x * x + z * z), iz = third * (x * x + y * y);
    b.Inertia = Matrix3{{ix, 0, 0, 0, iy, 0, 0, 0, iz}};
    // A box without mass or extent gets 0 here instead of a division by zero, which means that it
    // does not turn about that axis.
    b.InverseInertia = Matrix3{{ix > 0 ? 1 / ix : 0, 0, 0, 0, iy > 0 ? 1 / iy : 0, 0, 0, 0, iz > 0 ? 1 / iz : 0}};
    for (int i = 0; i < 3; ++i) b.Half[i] = limb->Half[i];
    b.Colour = limb->Colour;
  }
}

void LimbRecord::PlaceBodies(LimbRecord* limb, LimbBody* bodies) {
  for (int k = 0; k < limb->BodyCount(); ++k) {
    LimbBody& b = bodies[k];
    // The second body mirrors the first across x = 0: its x and its first and third angles change
    // sign, and the middle angle stays.
    const float sign = k ? -1.0f : 1.0f;
    b.Reset();
    b.Position = limb->Position;
    if (k) b.Position.x = WrapNeg(b.Position.x);
    LimbOrientation(sign * limb->Angles[0], limb->Angles[1], sign * limb->Angles[2], &b.Orientation);
  }
}

void JointRecord::Read(JointRecord* joint, BinaryFile& file) {
  joint->Type = file.ReadInt();
  joint->Flags = file.ReadInt();
  joint->FirstJoint = 0;
  joint->Position.x = file.ReadInt();
  joint->Position.y = file.ReadInt();
  joint->Position.z = file.ReadInt();
  for (float& a : joint->Angles) a = file.ReadFloat();
  joint->Limit[0] = file.ReadFloat();
  joint->Limit[1] = file.ReadFloat();
  // The limb numbers are taken as read; Skeleton::Read tests their range before anything uses
  // them.
  joint->LimbA = file.ReadInt();
  joint->LimbB = file.ReadInt();
}

// The bodies must already be placed and each limb's FirstBody set, because anchors and frames are
// worked out from the current orientations.
void JointRecord::SetUp(JointRecord* joint, const LimbRecord* limbs, BodyArray* array) {
  const LimbRecord& la = limbs[joint->LimbA];
  const LimbRecord& lb = limbs[joint->LimbB];
  for (int k = 0; k < joint->JointCount(); ++k) {
    BodyJoint& j = array->Joints[joint->FirstJoint + k];
    j.Type = joint->Type;
    // The second joint of a pair goes to the second body of a paired limb, but to the one body of
    // a single limb. With A single at body 0 and B paired from body 3, the joints link 0 to 3 and
    // 0 to 4.
    j.BodyA = la.FirstBody + (k && la.BodyCount() == 2 ? 1 : 0);
    j.BodyB = lb.FirstBody + (k && lb.BodyCount() == 2 ? 1 : 0);
    const LimbBody& a = array->Bodies[j.BodyA];
    const LimbBody& b = array->Bodies[j.BodyB];
    Vec3 da = Metres(FixedVec{WrapSub(joint->Position.x, la.Position.x), WrapSub(joint->Position.y, la.Position.y),
                              WrapSub(joint->Position.z, la.Position.z)});
    Vec3 db = Metres(FixedVec{WrapSub(joint->Position.x, lb.Position.x), WrapSub(joint->Position.y, lb.Position.y),
                              WrapSub(joint->Position.z, lb.Position.z)});
    // The offsets were taken on the first side; negating x gives those of the mirrored side, since
    // joint and limb both change sign there.
    if (k) {
      da.x = -da.x;
      db.x = -db.x;
    }
    // The transpose undoes the body's rotation, so the anchor is stored in the body's own axes and
    // stays valid as it moves.
    a.Orientation.TransposeTimesVec(da, j.AnchorA);
    b.Orientation.TransposeTimesVec(db, j.AnchorB);
    const float sign = k ? -1.0f : 1.0f;
    // Type 1 takes its axis from body B; other types use the joint's own angles. Mirroring across
    // x reverses turns about z and y but not about x, so the middle angle keeps its sign.
    const Matrix3 f = joint->Type == 1 ? HingeFrame(b.Orientation, joint->Angles[1])
                                       : JointFrame(sign * joint->Angles[0], joint->Angles[1], sign * joint->Angles[2]);
    // Expresses the frame in the axes of body A, in the same way as AnchorA.
    Transposed(a.Orientation).Multiply(f, j.Frame);
    // Turns a limit in degrees into the straight distance between two points that far apart on a
    // unit circle: 60 degrees gives 1, and 180 gives 2.
    for (int i = 0; i < 2; ++i) j.LimitChord[i] = 2.0f * std::sin(joint->Limit[i] * (float)Pi / 360.0f);
  }
}

void JointRecord::ClearState(JointRecord* joint, BodyArray* array) {
  for (int k = 0; k < joint->JointCount(); ++k)
    for (float& a : array->Joints[joint->FirstJoint + k].Accumulators) a = 0.0f;
}

// ---- Skeletons ----

int Skeleton::BodyCount() const {
  int n = 0;
  // A paired limb counts as two, so three limbs of which two are paired make five bodies.
  for (int i = 0; i < LimbCount; ++i) n += Limbs[i].BodyCount();
  return n;
}

// On failure the skeleton may be partly filled; it is left for the caller to free, which ReadFile
// does through FreeFileData.
int Skeleton::Read(Skeleton* s, BinaryFile& file, int version) {
  Free(s);
  s->Density = file.ReadFloat();
  const int limbs = file.ReadInt();
  if (file.PastEnd || limbs <= 0 || limbs > kMaxBodies || !FileHasRoom(file, limbs, kLimbBytes)) return 0;
  s->Limbs = new LimbRecord[limbs]();
  s->LimbCount = limbs;
  for (int i = 0; i < limbs; ++i) LimbRecord::Read(&s->Limbs[i], file);
  const int bodies = s->BodyCount();
  const int joints = file.ReadInt();
  // The limb limit alone is not enough, as pairs can double the number: 200 paired limbs would
  // make 400 bodies.
  if (file.PastEnd || bodies > kMaxBodies || !FileHasRoom(file, joints, kJointBytes)) return 0;
  s->Joints = new JointRecord[joints > 0 ? joints : 1]();
  s->JointCount = joints;
  for (int i = 0; i < joints; ++i) {
    JointRecord& j = s->Joints[i];
    JointRecord::Read(&j, file);
    // JointRecord::SetUp indexes the limbs with these numbers unchecked.
    if (j.LimbA < 0 || j.LimbA >= limbs || j.LimbB < 0 || j.LimbB >= limbs) return 0;
  }
  // Files up to version 120 end the skeleton after its joints, which leaves it without animations
  // or parts.
  if (version > 120) {
    const int animations = file.ReadInt();
    // The animations go into a fixed array within the skeleton, so the count is held to its slots.
    if (file.PastEnd || animations < 0 || animations > SkeletonAnimationSlots) return 0;
    for (int i = 0; i < animations; ++i)
      if (!Animation::Read(&s->Animations[i], file, bodies, version)) return 0;
    const int parts = file.ReadInt();
    if (file.PastEnd || !FileHasRoom(file, parts, kMinPartBytes)) return 0;
    s->Parts = new AnimatedPart[parts > 0 ? parts : 1];
    s->PartCount = parts;
    for (int i = 0; i < parts; ++i)
      if (!AnimatedPart::Read(&s->Parts[i], file, bodies, version)) return 0;
  }
  // Catches a file that ran out during the limb or joint reads, which do not check for themselves.
  return !file.PastEnd;
}

// Replaces what the array held and also writes FirstBody and FirstJoint into the skeleton's
// records. All bodies come before the first joint because SetUp reads them.
void Skeleton::BuildBodyArray(Skeleton* s, BodyArray* array) {
  BodyArray::Free(array);
  int joints = 0;
  for (int i = 0; i < s->JointCount; ++i) joints += s->Joints[i].JointCount();
  array->BodyCount = s->BodyCount();
  array->JointCount = joints;
  array->Bodies = new LimbBody[array->BodyCount > 0 ? array->BodyCount : 1];
  array->Joints = new BodyJoint[joints > 0 ? joints : 1]();
  int made = 0;
  for (int i = 0; i < s->LimbCount; ++i) {
    LimbRecord* limb = &s->Limbs[i];
    // Limbs with 1, 2 and 2 bodies start at 0, 1 and 3.
    limb->FirstBody = made;
    LimbRecord::SetUpBodies(limb, &array->Bodies[made], s->Density);
    LimbRecord::PlaceBodies(limb, &array->Bodies[made]);
    made += limb->BodyCount();
  }
  made = 0;
  for (int i = 0; i < s->JointCount; ++i) {
    JointRecord* joint = &s->Joints[i];
    joint->FirstJoint = made;
    JointRecord::SetUp(joint, s->Limbs, array);
    JointRecord::ClearState(joint, array);
    made += joint->JointCount();
  }
}

void Skeleton::Free(Skeleton* s) {
  delete[] s->Limbs;
  delete[] s->Joints;
  delete[] s->Parts;
  // The animations are part of the skeleton itself, so their contents are freed but not the slots.
  for (Animation& a : s->Animations) Animation::Free(&a);
  s->Limbs = nullptr;
  s->Joints = nullptr;
  s->Parts = nullptr;
  s->LimbCount = s->JointCount = s->PartCount = 0;
}

// ---- The human system ----

int HumanSystem::ReadFile(Screen* screen) {
  BinaryFile file;
  int reserved = 0, version = 0;
  if (!file.Open(screen, kHumanPath, "ZNHSYS", &reserved, &version, HumanFileVersion, 0)) return 0;
  // The skeletons are not read if the figures failed, as the file position would mean nothing by
  // then.
  const int ok = ReadFigures(file, version) && ReadSkeletons(file, version);
  file.Close();
  if (ok) return 1;
  FreeFileData();
  // Without a screen the failure is silent and shows only in the result.
  if (screen) {
    char text[300];
    snprintf(text, sizeof text, "%s %s", "Could not open file :", kHumanPath);
    MessageBoxA(nullptr, text, "", MB_OK | MB_ICONINFORMATION);
  }
  return 0;
}

void HumanSystem::BuildMeshes() {
  BodyArrays = new BodyArray[SkeletonCount > 0 ? SkeletonCount : 1];
  for (int i = 0; i < SkeletonCount; ++i) Skeleton::BuildBodyArray(&Skeletons[i], &BodyArrays[i]);
  EntryCount = 0;
  // One entry for each colour row: figures with 3 and 4 rows give 7 entries, the second figure's
  // starting at 3. A figure with no rows gets none.
  for (int i = 0; i < FigureMeshCount; ++i) EntryCount += FigureMeshes[i].Object.Colours.Rows;
  Entries = new FigureEntry[EntryCount > 0 ? EntryCount : 1];
  int e = 0;
  for (int i = 0; i < FigureMeshCount; ++i) {
    FigureMesh& f = FigureMeshes[i];
    Skeleton& s = Skeletons[f.SkeletonIndex];
    // The arrays were built just above and have not moved, so this is the rest pose the vertices
    // are measured against.
    FixedTransform* rest = BodyArray::ExportTransforms(&BodyArrays[f.SkeletonIndex]);
    ModelLimb* limbs = new ModelLimb[s.LimbCount];
    // Leads from a point's limb number to its body, and so to the transform in rest.
    for (int l = 0; l < s.LimbCount; ++l) limbs[l] = ModelLimb{s.Limbs[l].FirstBody, (uint32_t)s.Limbs[l].Flags};
    for (int r = 0; r < f.Object.Colours.Rows; ++r, ++e) {
      FigureEntry& entry = Entries[e];
      entry.Flags = f.Flags;
      entry.SkeletonIndex = f.SkeletonIndex;
      entry.Value = f.Value;
      // Borrowed from FigureMeshes, not a copy.
      entry.Object = &f.Object;
      for (int k = 0; k < FigureLevels; ++k) entry.Levels[k] = BuildFigureLevel(&f.Object, k, r, limbs, rest);
    }
    delete[] limbs;
    delete[] rest;
  }
}

void HumanSystem::FreeMeshes() {
  // Testing BodyArrays lets this run when nothing is built, even though SkeletonCount is already
  // set.
  for (int i = 0; i < SkeletonCount && BodyArrays; ++i) BodyArray::Free(&BodyArrays[i]);
  delete[] BodyArrays;
  BodyArrays = nullptr;
  for (int i = 0; i < EntryCount; ++i)
    for (ObjectNode*& level : Entries[i].Levels) {
      if (!level) continue;
      ObjectNode::FreeTree(level);
      delete level;
      level = nullptr;
    }
  delete[] Entries;
  Entries = nullptr;
  EntryCount = 0;
}

// Answers 0 when the system is already loaded as well as when reading fails.
int HumanSystem::Load(Screen* screen) {
  if (Loaded || !ReadFile(screen)) return 0;
  BuildMeshes();
  Loaded = 1;
  return 1;
}

// Entries is allocated anew, so FigureEntry pointers taken earlier no longer hold after this.
void HumanSystem::Rebuild() {
  if (!Loaded) return;
  FreeMeshes();
  BuildMeshes();
}

void HumanSystem::Free() {
  if (!Loaded) return;
  FreeMeshes();
  FreeFileData();
  Loaded = 0;
}

// When loaded, a result equal to EntryCount means that no choosable entry uses the skeleton; it
// must not be used as an index.
int HumanSystem::FindPose(int key) {
  if (!Loaded) return 0;
  for (int i = 0; i < EntryCount; ++i)
    if ((Entries[i].Flags & FigureMesh::ChoosableBit) && Entries[i].SkeletonIndex == key) return i;
  return EntryCount;
}

// The loop stops before index 0 because 0 is the answer either way, so it does not prove a match.
int HumanSystem::FindPoseFromEnd(int key) {
  if (!Loaded) return 0;
  for (int i = EntryCount - 1; i > 0; --i)
    if ((Entries[i].Flags & FigureMesh::ChoosableBit) && Entries[i].SkeletonIndex == key) return i;
  return 0;
}

// Goes the other way from FindPose: the skeleton number returned is what that takes as its key. An
// index out of range gives 2.
int HumanSystem::GetPoseValue(int index) {
  if (!Loaded || index < 0 || index >= EntryCount) return 2;
  return Entries[index].SkeletonIndex;
}

// The first flagged entry wins. The pointer is into Entries and lasts until FreeMeshes.
FigureEntry* HumanSystem::FindDefaultPose() {
  if (!Loaded) return nullptr;
  for (int i = 0; i < EntryCount; ++i)
    if (Entries[i].Flags & FigureMesh::DefaultBit) return &Entries[i];
  return nullptr;
}
