// The simulated car: a rigid body with its definition values, setup, engine,
// wheels and axles, aerodynamic elements, mass model, model and lamps. Built
// from one of the 19 built-in car definitions (car_definition.cpp), given a
// setup (car_apply_setup.cpp), placed, repaired and reported
// (car_placing.cpp).
#pragma once
#include <cstdint>
#include <cstring>

#include "frame/constants.h"
#include "frame/fixed_point.h"
#include "frame/smooth_value.h"
#include "graphics/helmet.h"
#include "graphics/lights.h"
#include "graphics/object_file.h"
#include "physics/axle.h"
#include "physics/car_setup.h"
#include "physics/engine.h"
#include "physics/rigid_body.h"
#include "physics/wheel.h"
#include "race/path_follower.h"
#include "ui/colours.h"

struct Animation;
struct BinaryFile;
struct HumanPose;
struct LapDataRecording;
struct PlayerInfo;
struct Material;
struct Mesh;
class ModelMesh;
class ObjectNode;
struct RacePlayer;

// Definition flag bits.
enum CarDefFlag : uint32_t {
  DefOwnFamily = 1u << 0,
  DefSpareWheelMass = 1u << 2,
  DefSpareWheelDrawn = 1u << 3,
  DefSameTyres = 1u << 4,
  DefOuterTyreSide = 1u << 5,
  DefEngineSideways = 1u << 6,
  DefEngineSpinPositive = 1u << 7,
  DefSteerAnimation = 1u << 8,
  DefLinkSpecial = 1u << 9,
  DefRearSeats = 1u << 10,
  DefLinkLeftEnd = 1u << 11,
  DefLinkRightEnd = 1u << 12,
  DefWingDisplay = 1u << 13,
  DefWheelbaseExtra = 1u << 14,
  DefNoFrontAntiRoll = 1u << 15,
  DefNoRearAntiRoll = 1u << 16,
  DefFuelCapacity = 1u << 19,
  DefOneDamper = 1u << 20,
  DefOpenDiff = 1u << 21,
  DefCoastEqualsPower = 1u << 22,
  DefOpenRoofDrag = 1u << 23,
  DefGearboxType = 1u << 24,
};

struct CarPoint {
  FixedVec Position;  // 16.16
  float Strength;
  int16_t Flags;
  uint8_t Kind;  // 1 lower-arm pivot, 2 upper-arm pivot, 3 strut top
  uint8_t Spare;
  static void Read(CarPoint* p, BinaryFile& f);
};

struct CarLink {
  int16_t A, B;  // point indices or special ends -1..-6
  float MassPerMetre;
  float Strength;
  float RodMass;
  uint32_t Flags;
  static float ClampMass(float v);
  static void Read(CarLink* l, BinaryFile& f);
  void Set(int a, int b, float massPerMetre, float strength);
};

struct CarOption {
  char Name[12];
  int32_t Variant;
};

// A colour scheme: its name, body colours 1..4 and wheel colours 1..4.
using ColourScheme = ColourConfig;
static_assert(sizeof(ColourScheme) == 48, "record layout");

// The wheel parts: tyre cross-section points, the wheel colour table and the
// rim faces.
struct CarPart {
  int32_t ProfileCount{};
  float (*Profile)[2]{};
  ColourTable Colours{};
  int32_t FaceCount{};
  uint16_t (*Faces)[4]{};

  CarPart() { ColourTable::Init(&Colours); }
  ~CarPart() { Clear(); }
  CarPart(const CarPart&) = delete;
  CarPart& operator=(const CarPart&) = delete;
  void Clear();
  int Read(BinaryFile& f, int version);
};

struct AeroElement {
  uint32_t Flags;  // bit 0 active, bits 1 and 2 display
  float Angle;
  float LiftBase, DragBase, Third;
  float LiftTerm, DragTerm;
  float Factor;
  Vec3 Position;
  float ForceSums[9];

  void Clear();
  void Reset();
  void SetFixed(const FixedVec& pos16);
  void SetWing(const FixedVec& pos16, float degrees);
};

struct MassElement {
  float Mass;
  Vec3 Position;
  Vec3 Half;
  void Set(float m, const Vec3& p, const Vec3& h) { Mass = m, Position = p, Half = h; }
};

struct LampGroup {
  uint8_t LampState, Mode, Lit, Side;
  Colour4 Unlit;
  Colour4 LitColour;
  // The model's colour cells named by the group (the vertex colours that
  // Car::SetLampState points at the lit or the unlit colour).
  ColourCell* Materials[4];
  Material* Look;     // the lamp material of the lit look
  Mesh* PartMesh;     // the run-time mesh "Part%d", one element per level
  int32_t MeshNumber;  // its number, -1 none

  // Finds the named cells of the model; with build, chooses the lamp
  // material and creates the group's mesh. Null names are not searched.
  static void Init(LampGroup* group, EObject* model, int build, const char* name1, const char* name2,
                   const char* name3, const char* name4, int mode, int side);
};

// A recorded impact: body point, strength and a packed direction.
struct CarImpact {
  uint8_t Point;
  uint8_t Strength;
  uint16_t Direction;  // x bits 11-15, y bits 6-10, z bits 1-5, signed fifteenths
  Vec3 UnitDirection() const;
  // Each component's top five bits of round(v x 30720), in its bits.
  static uint16_t PackDirection(const Vec3& d);
};

struct CarInputs {
  enum { Steer, Throttle, Brake, ShiftUp, ShiftDown, Ignition, Reset, Headlights, AutoGears, Horn, Flash,
         Clutch, Handbrake, Indicators, HGear, Look, PitLimiter, Traction, Count };
  uint16_t Values[Count];
  void Clear() {
    for (uint16_t& v : Values) v = 0;
    Values[Steer] = 0x8000;
    Values[HGear] = 255;
  }
};

class Car : public RigidBody {
 public:
  enum { MaxOptions = 16, MaxImpacts = 16, MaxWheels = 4, LampGroupCount = 12 };

  Car();
  ~Car() override;
  int GetKind() override { return 1; }

  // The car's parts of the physics step (car_contacts.cpp, car_step.cpp).
  void CollideWithObject(WorldObject* object, int upper, int lowerPlusY, int lowerMinusY) override;
  void CollideWithBody(RigidBody* other, const FixedVec& d) override;
  void CollideWithGroundPlane() override;
  void UpdateContacts() override;
  void Step(float dt, float g) override;
  void PrepareStep(float dt) override;
  void ApplyMotion() override;

  // Sub-steps (car_substeps.cpp).
  float SteerAngleFromInput(int steer) const;
  void StepSteering(float h);
  void SetSteeringDirect();
  void StepWheels(float h, int singleStep, float g);
  int UpdateStoppedFlag();
  void SetPosition(const FixedVec& pos);
  // A preview (garage, setup screen, editor) steps itself to the frame clock:
  // at most ten steps a call (car_catch_up.cpp).
  void CatchUp();
  // Aerodynamic force and torque of the step (car_aero.cpp).
  void ComputeAero();
  // Controls, gearbox, clutch target, throttle, brakes and lamps
  // (car_controls.cpp); the clutch target of the step.
  float StepControls(float dt);
  void SetLampState(int group, int on);
  // Traction control inside the sub-steps.
  void DecideTractionControl();
  void ApplyTractionControl(int singleStep);
  // Driving aids (car_aids.cpp).
  int ChooseAutoShift() const;
  void AutoShift();
  void LimitWheelSlip(float slipFactor, float* brake, float* throttle, const Vec3& ahead);
  void CheckAntiLock();
  // Skid marks, smoke and dust of the wheels (car_effects.cpp).
  void StepTyreEffects();
  // A remote car (car_remote.cpp): a received 68-byte state, one coasting
  // step while states are late, and the car step's part for a car that
  // waits for its first state or is out of the world (1: the step ends).
  void ApplyStateRecord(const uint8_t* record, int recordStep, int isViewed);
  void CoastRemote();
  int StepRemoteOutside(float dt);
  // The driven wheels' speed weighted by their torque factors, divided by
  // their number (0 without driven wheels).
  float DrivenWheelSpeed() const;
  int DrivenWheelCount() const;
  float RatioOfGear(int gear) const;
  void ClearTouchedObjects() { TouchedObjectCount = 0; }
  void AddTouchedObject(WorldObject* object);
  // Sends what the odometer counts hold, within the packet's limits.
  void ReportOdometer();

  // Definitions (car_definition.cpp).
  int LoadDefinition(const char* name, int flags, int driverModel, int setupIndex, const CarSetup* setupRecord,
                     int colourIndex, const ColourScheme* colourRecord, int skinLimit, const char* plate,
                     int definitionOnly, const char* helmetName, int helmetValue);
  int ReadDefinition(BinaryFile& f, int version, const char* name, int flags, int driverModel, int setupIndex,
                     const CarSetup* setupRecord, int colourIndex, const ColourScheme* colourRecord, int skinLimit,
                     const char* plate, int definitionOnly);
  void ReadPointsAndLinks(BinaryFile& f, int version);
  void LoadEngineFile();
  void FreePointsAndLinks();

  // The driver's and passengers' figures (car_driver.cpp).
  void LoadDriverAnimations();
  HumanPose* LoadAnimation(int figure, const char* move, int keep);
  void FreeDriverAnimations();

  // Setup (car_apply_setup.cpp).
  void ApplySetup(int quick);
  void ApplyBrakeBalance();
  void ApplyPointsToAxles();
  void ResetWheelState();
  void SetWheelGeometry(Wheel* wheel);

  // Mass model (car_mass.cpp).
  void BuildMassProperties(int pass);
  void AddMassElement(const MassElement& e, int pass);
  void AddLinkMass(const FixedVec& a, const FixedVec& b, CarLink& link, int pass);
  void AddPersonMass(float x, float y, float z, float halfWidth, int pass);
  void AddPassengerMass(float x, float y, float z, int pass);
  // The fuel added to the body mass, inertia kept about the origin and moved
  // to the new centre of mass.
  void ComputeMassProperties();

  // Appearance and per-car values (car_values.cpp).
  void ComputeSteerScale();
  void GetTyreTypeRange(int* min, int* max) const;
  void GetTyrePressureRange(int axle, int* min, int* max) const;
  void GetRideHeightRange(int axle, float* min, float* max) const;
  void GetLayoutFlags(int* steerAnim, int* rearSeats) const;
  float GetLoadedWeight() const;  // newtons, every seat taken, with the downforce at top speed
  void GetBrakeTorqueRange(float* min, float* max) const;
  void GetSuspensionRanges(float* stiffMin, float* stiffMax, float* dampMin, float* dampMax,
                           float* antiRollMax) const;
  void SetHelmet(const char* name, int value);
  // Taking the car over from received states and giving it back.
  void EnterTrack();
  void LeaveTrack();
  void ApplyBodyColours();
  void SetSkinTextureNames(int useDefault);
  // The default skin on every part (a chosen skin that is missing).
  void UseDefaultTextures() { SetSkinTextureNames(1); }
  int IsSkinMissing() const;

  // Small queries (car.cpp).
  void SetFuelPercent(uint8_t percent);
  int CanReset() const { return PitJob == 0 && Speed < 2.0f; }
  int HasPitLimiter() const { return TypeIndex == 4 || TypeIndex == 5 || TypeIndex == 10; }
  int HasLightsAndHorn() const { return !(TypeIndex == 4 || TypeIndex == 10 || TypeIndex == 11); }
  int StartsWithTractionOff() const;
  void ClearAeroSum();
  void AllLampsOff();
  void ClearSteerState();
  void ClearLightFlags() { LightFlash[0] = LightFlash[1] = 255; }
  void ClearStatusFields();
  void ClearNames();

  // The player's and the race's values (car_player_values.cpp).
  void SetPlayerOptions(const PlayerInfo* player);
  void AddPenaltySeconds(int seconds);
  // Host: once a call while the car drives the wrong way; warns its guest at
  // 15, 45 and 60.
  void UpdateWrongWayCount();
  void SendOdometer(const PlayerInfo* player);
  void SetCompletedSteps(const uint8_t* rec16);
  void RequestSkinDownloads(int keepSkin);
  void SetEnvironmentTextures();

  // Placing, repair and condition (car_placing.cpp, car_condition.cpp).
  void ResetRaceState();
  void Repair(int wearLimit);
  void PlaceAt(float heading, int keepTyres, int searchFromZero);
  void BurstAxleTyres(int key);
  void BuildConditionRecord(uint8_t* out52, uint8_t playerId) const;
  void ApplyConditionRecord(const uint8_t* in52);
  void ComputeDataChecksums(uint32_t* crcA, uint32_t* crcB, uint32_t* crcC, uint32_t* crcD) const;

  // Dents (car_dents.cpp).
  // 1 when stored: with the list full only in place of a weaker impact (the
  // first of the weakest), which leaves it.
  int AddImpact(const CarImpact& impact);
  int AddImpact(int point, int strength, const Vec3& direction);
  void ApplyDents();
  void SaveRestContacts();

  uint32_t DefFlags{};
  int32_t TypeIndex{};
  char FamilyCode[4]{};
  char CarCode[4]{};
  int32_t RemoteCar{};
  int32_t PlateHandle{-1};
  char PlateText[8]{};
  Matrix3 BodyInertia{};  // about the centre of mass
  Matrix3 OriginInertia{};  // the same about the body origin (kept for the fuel)
  Vec3 CarCentreOfMass{};
  float BodyMass{1200.0f};
  float LowestPoint{};
  Vec3 EngineSpinAxis{};
  Engine CarEngine{};
  float Fuel{};
  Vec3 FuelTankSize{};
  float RefuelTarget{};
  // Definition values.
  Vec3 EnginePosition{0.0f, 1.5f, 0.0f};
  Vec3 SeatPosition{};
  Vec3 RearSeatPosition{};
  Vec3 TankPosition{0.0f, -1.5f, 0.0f};
  Vec3 ExtraMassPosition{};
  float ExtraMass{};
  Vec3 SparePosition{0.0f, -2.0f, 0.0f};
  float SpareAngle{};
  float SteeringTurn{TwoPi};
  float ColumnAngles[2]{0.0f, Pi * 0.25f};
  float WheelbaseExtra{};
  float FuelCapacity{};
  // Mass bookkeeping.
  float ChassisMass{}, WheelMassSum{}, PassengerMass{}, SeatMass{}, HubMassSum{}, KerbMass{}, TotalMass{};
  float EngineMass{}, TankMass{};
  Vec3 SprungCentreOfMass{};
  float SprungMass{};
  Vec3 SeatFigures[5]{};
  float SteerInertia{}, SteerDamping{}, SteerStiffness{};
  float ClutchRampTime{0.6f}, ClutchRampLeft{}, CutTime{0.6f}, CutLeft{}, BlipTime{0.2f}, BlipLeft{};
  int32_t HasTractionControl{};
  int32_t ClockType{};
  CarInputs Inputs{};
  float DefinitionValue{};
  float AeroSum[4]{};  // drag terms, lift terms, drag bases, lift bases
  int32_t CarPointCount{};
  CarPoint* CarPoints{};
  int32_t CarLinkCount{};
  CarLink* CarLinks{};
  int32_t SetupCount{};
  SetupEntry* BuiltInSetups{};
  int32_t SetupIndex{-1};
  CarSetup* Setup{};
  CarSetup OwnSetup{};
  int32_t LiveWords[2]{};
  uint8_t LiveBrakeBalance{};
  float LiveAntiRoll[2]{};
  float TyreRadiusRatio{1.0f};  // rear tyre radius over front
  int32_t ColourCount{};
  ColourScheme* ColourSchemes{};
  int32_t SkinLimit{};
  int32_t ColourIndex{-1};
  ColourScheme* Colours{};
  ColourScheme OwnColours{};
  int32_t DefaultVariant{-1};
  int32_t OptionCount{1};
  CarOption Options[MaxOptions]{};
  float SteerScale{1.0f};
  int32_t FixedRearAlignment{};
  int32_t GearboxType{};
  int32_t GearCount{7};
  float ReverseRatio{};
  float NeutralRatio{};
  float GearRatio[7]{};
  float FrontTorqueShare{};
  float FinalDrive{};
  float HalfWidth{};
  EObject* Model{};
  LampGroup LampGroups[LampGroupCount]{};
  char AnimSetName[8]{};
  int32_t HelmetValue{};
  char HelmetName[16]{};
  float Speed{};
  float TopSpeedEstimate{};
  int32_t Gear{1}, TargetGear{1};
  int32_t Headlights{}, BrakeLampOn{}, ReverseLampOn{}, FlashOn{}, IndicatorFlags{}, BlinkTimer{};
  int32_t LimiterTimer{};  // the single-seater's limiter lamp flashes on its own timer
  int32_t WheelCount{};
  Wheel* Wheels{};
  uint8_t DriveLayout{3};
  float DrivetrainEfficiency{};
  float AxleTorqueFactor[2]{};
  float Wheelbase{};
  float AxleY[2]{};
  Axle Axles[2];
  int32_t ObjectType{};
  EObject ObjectRecord{};
  CarPart Part;
  int32_t DriverModel{-1};
  Animation* SteerAnimation{};
  HumanPose* DriverPose{};
  HumanPose* SeatPoses[4]{};  // front passenger, rear left, rear middle, rear right
  AeroElement Aero[4]{};  // rear wing, front wing, undertray, body
  uint8_t StatusWord[4]{};
  int32_t BackwardSteps{};  // steps driven backwards along the path, cleared with the status word
  char ShortName[32]{};
  char LongName[64]{};
  uint8_t LightFlash[2]{};
  int32_t LeftHandDrive{};
  int32_t AutoCut{}, AutoBlip{}, AutoGears{}, AutoClutch{}, AntiLock{};
  int32_t ParkedFlag{};
  int32_t ImpactCount{};
  uint32_t PendingDamage{};
  CarImpact Impacts[MaxImpacts]{};
  Vec3* RestContacts{};
  int32_t RestContactCount{};
  Vec3 RestMounts[2][3]{};  // undented axle mount points (wheel attachments)
  // State of the car step and race rules that placing and repair reset.
  int32_t PitJob{}, PitState{}, PitLimiter{}, TractionOff{};
  int32_t OpenRoof{};
  float TcFactor{1.0f};
  int32_t RemovedFromRace{};
  uint8_t Placed{};
  uint8_t RemoteByte{};
  uint8_t RemotePitStop{};  // the pit-stop bit of the last received state
  uint8_t ChecksumByte{};

  int32_t CarClock{}, CarStepClock{};  // ms: the frame time reached and the time simulated (previews)
  int32_t WrongWayCount{};
  uint8_t ProgressState{};  // the state byte of the progress record
  int32_t ProgressWord{};   // the race progress word of the progress record

  // State of the car step, sub-steps and controls.
  float SteerAngle{}, SteerRequest{}, PreviousSteerRequest{}, SteerRate{}, SteerTargetRate{}, SteerTarget{};
  float AligningTorque{}, AligningTorqueSum{};
  int32_t TurnDirection{};
  float TurnRadius{};
  Vec3 AngularVelocity{};
  float RollRate{};
  float DriveshaftSpeed{}, ClutchSideSpeed{};
  Vec3 SprungCentre{};
  int32_t StepCount{};
  uint8_t Stopped{1};
  int32_t StoppedStep{};
  uint8_t SingleStep{};
  uint8_t PreviewFlag{};
  int32_t RoadLane{3};
  int32_t StepDistance{};
  float Airspeed{};
  Vec3 SmoothForce{}, SmoothAngularVelocity{};
  float Acceleration{};
  float GForce[3]{};
  float FuelUsed{};
  int32_t SplitTimer{};
  Vec3 AirVelocity{};
  Vec3 AeroForce{}, AeroTorque{};
  Vec3 SlipVelocity{}, SlipDirection{};
  float SlipHalfWidth{}, SlipLength{}, SlipFront{}, SlipstreamTotal{};
  int32_t ShiftUpHeld{}, ShiftDownHeld{};
  float AutoShiftDelay{};
  float AntiLockLeft{};
  float Brake{}, Handbrake{};
  float TcRatioScale{1.0f};
  int32_t TcActive{};
  float TcThrottle{};
  int32_t ControlsHeld{};
  int32_t StarterSound{}, ShiftSoundCount{}, LastShiftGear{1};
  int32_t LaunchHold{};
  int32_t SoundOn{};
  float StepFuel{};
  double LapDistance{};
  int32_t OdometerDistance{}, OdometerFuel{};
  enum { MaxTouchedObjects = 16 };
  int32_t TouchedObjectCount{};
  WorldObject* TouchedObjects[MaxTouchedObjects]{};
  // Tyre effects per wheel: steps towards the next particle, and 1 while a
  // skid mark is being laid from the stored point.
  int32_t SmokeCounter[MaxWheels]{};
  uint8_t SkidMarking[MaxWheels]{};
  // Received states of a remote car: the step of the last one, -1 before the
  // first and 1 after states stopped, the seconds since, the step from
  // which states count (100 later), the last record. Every car's delayed
  // view values (x, y and the height at the centre of mass, metres; with
  // HeadAngle the fourth) follow it over the camera delay: cameras and name
  // tags read them (race/car_progress.cpp). SeenFlag is set by the car drawing.
  int32_t LastStateStep{}, StateStale{-1}, StateStartStep{};
  float StaleSeconds{};
  uint8_t LastState[68]{};
  uint8_t SmoothStarted{}, SeenFlag{};
  SmoothValue PositionSmooth[3]{};

  // The car's own model built from its family's vehicle object: the level
  // meshes, the run-time meshes, lamp groups, wheel models and the copies
  // that dents start from (car_model.cpp, car_lamps.cpp, car_wheel_models.cpp).
  enum { PartSlotCount = 12 };
  void SetModel(EObject* model);
  void BuildAppearance(int skinMissing, int keepSkin);
  void BuildModel();
  void BuildModelParts();
  void ColourLampPart(int level, Mesh* mesh, const Colour4& colour, const ColourCell* m1, const ColourCell* m2,
                      const ColourCell* m3, const ColourCell* m4, int side);
  void SetupLampGroups(EObject* model);
  void ReadLampColour(BinaryFile& f);
  void BuildWheelModels();
  void ApplyWheelColours();
  void RebuildWheelModels();
  void ReleaseModel(int all);
  void SetDriverModel(int figure);
  void FreeLodExtras();
  void ClearModelState();
  void FreeLampParts();
  void FreeModelMeshes();
  void SaveModelCopies();
  void SetPlateTexture();
  void ClearPartSlots();
  void FindPartSlots();
  void ApplyHelmetSkin();
  void ChangeSkin(int keepSkin);
  // The model's vertex data before any dent, per level.
  struct ModelCopy {
    int32_t VertexCount, TriangleCount, ObjectCount;
    FixedVec* Vertices;         // position and normal of every vertex
    FixedVec* TriangleNormals;
    FixedVec* Objects;          // the translation of every node, depth first
  };
  ModelMesh* LodMesh[ModelMaxLevels]{};
  Mesh* SolidMesh{};
  Mesh* AlphaMesh{};
  int32_t SolidNumber{-1}, AlphaNumber{-1};
  ObjectNode* PartSlots[PartSlotCount]{};
  ModelCopy LevelCopies[ModelMaxLevels]{};
  int32_t OptionVariant{-1};
  int32_t LargestObjectCount{};
  enum { MaxModelMaterials = 8 };
  Material* ModelMaterials[MaxModelMaterials]{};
  int32_t ModelMaterialCount{};
  HelmetSkin Helmet{};
  uint8_t HelmetMissing{}, SkinMissing{};
  int32_t ShowDownloadedSkins{};

  // Place on the track path, timing, pit lane, pit stops and flags.
  PathFollower* Follower{};  // the car's own, made by the constructor
  PathNode PathNodeCopy;     // the car's own path node record
  // Progress along the path, head turn and speedometer (race/car_progress.cpp).
  SmoothValue HeadAngle{};   // moves LookAngle, the driver's head turn (radians)
  float PathLateral{};       // the side offset: metres right of the track position
  float PathDistance{};      // metres along the lap from the finish node
  uint8_t LaysRubber{1};     // the car lays rubber on the path's nodes it passes
  float SpeedoSpeed{};       // m/s, from the wheels
  // The layout's circles and autocross gates (race/layout_checks.cpp).
  uint8_t LastCircle{255};     // the circle touched last, 255 none
  uint8_t NextRouteChecker{};  // the route index to pass next
  uint8_t GateBehind{};        // the car is behind the next gate's line
  uint8_t LessonFinished{};    // the lesson's own finish is reached
  int32_t LessonStopTime{};    // steps from the start to where a stop test's car stood
  float GateSpeed{};           // m/s at the last gate
  // SpeedoSpeed follows the ground speed of the wheels (race/speedo_speed.cpp).
  void SmoothSpeedometer();
  uint8_t LastDamageBytes[MaxWheels][4]{};  // the wheels' damage bytes after the last step

  // Timing lines (car_timing.cpp). Times are in steps.
  void ResetTimingState();
  // Whether the race order shows time gaps to this car now: for 12 s after a
  // timing line once a lap is done, or near the time its last section took.
  int GapDisplayActive() const;
  void StartRaceTiming();
  void MarkFinished();
  void MarkQualifyingOver();
  void AdvanceLapState();
  // Line 1 is the finish line, the others splits; 1 when the crossing counted.
  int CrossTimingLine(int line);
  // The fuel load a pit stop fills to; slot may be null.
  float GetRefuelTarget(const RacePlayer* slot) const;
  RacePlayer* FindRaceSlot() const;
  // Half the smaller of the race's slow speed and the top-speed estimate.
  float GetSlowSpeed() const;
  void StartSplitDisplay() { SplitTimer = 4000; }
  // Once a step for a local car in a world, before the controls: stop and
  // start packets, delayed reports, the pit lane (car_pit_lane.cpp) and pit
  // stops (car_pit_stop.cpp). stoppedChanged: the answer of UpdateStoppedFlag.
  void StepRaceSide(int stoppedChanged, float dt);
  void StepPitLane(RacePlayer* slot);
  void StepPitStop(RacePlayer* slot, int stoppedChanged, float dt);
  // The blue and yellow flags after the step (car_flags.cpp).
  void StepFlags();

  int32_t TimingState{1};  // 1 before the first finish-line crossing, 2 after it, +1 per split
  int32_t LapStartStep{}, RaceStartStep{};
  uint8_t RaceStartFlag{1};
  uint8_t TimingChanged{};
  int32_t LapTime{}, PrevLapDelta{}, RaceTime{}, TotalTime{};
  int32_t PrevLapTime{};  // the last complete lap's time
  int32_t SplitTimes[4]{};  // splits 1, 2, 3 and the lap
  int32_t BestLap{-1};
  uint16_t LapsDone{}, LapsShown{};
  uint8_t Finished{}, ResultFinal{};
  uint8_t StartedOnGrid{};  // placed on the grid (not in the pits) at the start
  uint8_t LateStart{};      // joined a lap race that already had results
  uint8_t UpdatesPath{};    // its follower updates the track path
  uint8_t LapValid{};  // the race's validity of the car's last lap
  uint8_t LapState{};  // two-stage byte: 1 to 2, 3 to 4
  int32_t RaceWord{};  // cleared when qualifying ends
  const char* StatusText{};  // null when none
  double LastLapDistance{};
  float LastFuel{}, FuelLapSum{};
  int32_t FuelLaps{};
  uint8_t RafState{};  // lap-data output: 0 off, 1 start at the next crossing, 2 recording
  char RafName[32]{};  // the lap-data file's name as typed
  int32_t RafFrames{};  // frames written into the open lap-data file
  LapDataRecording* RafRecording{};  // the open lap-data file (race/lap_data.cpp)
  uint8_t LastLineFinish{};
  uint8_t PenaltyDue{};       // set by the race rules: 2 drive-through, 4 stop-go to serve ...
  uint8_t SpeedingPenalty{};  // given for speeding in the pit lane: 0, 1, 3, 5 or 6
  int32_t TimePenalty{};      // steps added on a timed route
  uint32_t PitJobs{};
  int32_t PitJobStep{}, PitStopStep{};
  uint8_t PitStops{}, ConditionSent{};
  int32_t StopDuration{};
  uint8_t BlueCount{}, YellowCount{};
  // The flags this car holds as last reported: bit 0 blue (cars behind to let
  // by), bit 1 yellow (a hazard on the road).
  uint8_t FlagBits{};
  // Delayed reports: countdowns (steps, 0 idle) of packets 69 and 56.
  int32_t ReportCountdown[2]{};
  int32_t ReportValues[3]{};
  int32_t SessionReportValue{};

  // Drawing (graphics/car_draw*.cpp, car_preview.cpp): the fields only the
  // car drawing and the passes after it touch.
  // mode 1 the viewed car without its body, 2 in-car view, 3 external view,
  // 4 the viewed car from a custom view; outDistance gets the 16.16 distance.
  void DrawCar(int mode, int32_t* outDistance = nullptr);
  void DrawCarBody(int additive);
  void DrawCarWheels(const FixedTransform& transform, int32_t distance);
  void UpdateViewTransform(FixedTransform* out);
  // Poses the driver from the steering animation; the first key's position
  // (metres, car axes).
  Vec3 PoseDriver();
  void BuildTyreMeshes(int mode);
  enum { DrawnFigures = 5 };  // the driver and the four passenger seats
  FixedTransform ViewTransform{};  // car axes to camera space, 16.16
  FixedVec ViewPosition{};         // the car origin relative to the camera, camera axes
  FixedMatrix FixedAxes{};
  FixedVec FixedPosition{};
  int32_t DrawnFlag{};
  int32_t BodyElement{-1};  // element of the transparent mesh still to draw, -1 none
  ProjectedLight Light{};
  Matrix4 LightMatrix{};    // the car's axes and world position (metres)
  int32_t ShadowOn{}, SkyShadowOn{};
  FixedVec ShadowLightPoint{}, SkyShadowPoint{};
  float SkyShadowStrength{};
  int32_t ShadowDetail{};
  float ShadowBaseHeight{};
  float LookAngle{};  // smoothed look direction, radians (the race progress keeps it)
  // Helmets waiting for the body: level (-1 none) and car-space transform.
  int32_t HelmetLevels[DrawnFigures]{-1, -1, -1, -1, -1};
  FixedTransform HelmetTransforms[DrawnFigures]{};
  // The name tag the race scene sets and DrawCarBody draws once.
  char NameTag[64]{};  // a name and a status text, written bounded
  float NameTagPosition[3]{};
  uint32_t NameTagColour{};
  uint8_t NameTagMirrored{};
};

// The wheel's damage and tyre limits while a version-7 single-player replay
// plays; 0 when none plays (the replay code sets it).
extern int PlayingReplayVersion;

// Copies three 32-bit values.
inline void CopyVector3(void* dst, const void* src) { memcpy(dst, src, 12); }

// The next multiple of step above x, even when x is a multiple.
float RoundUpTo(float x, float step);
