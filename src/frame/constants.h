// Named single-precision constants shared by the whole program. Physics results
// depend on their exact bits, so every value is written as a hexadecimal float;
// the comment gives the formula it comes from (operands as floats, the
// intermediate in extended precision, rounded once to single precision).
#pragma once

// Base literals.
inline constexpr float Pi = 0x1.921fb6p+1f;                  // 3.1415927, 0x40490FDB
inline constexpr float KelvinOffset = 0x1.112666p+8f;        // 273.15, 0x43889333
inline constexpr float OneSixtieth = 0x1.111112p-6f;         // 1/60, 0x3C888889
inline constexpr float StandardGravity = 0x1.39eb86p+3f;     // 9.81, 0x411CF5C3
inline constexpr float PoundsPerKilogram = 0x1.1a3116p+1f;   // 2.204623, 0x400D188B
inline constexpr float MetresPerInch = 0x1.a02752p-6f;       // 0.0254, 0x3CD013A9
inline constexpr float AtmospherePsi = 0x1.d66666p+3f;       // 14.7, 0x416B3333
inline constexpr float Hundredth = 0x1.47ae14p-7f;           // 0.01, 0x3C23D70A

// Shared constants.
inline constexpr float TwoPi = 0x1.921fb6p+2f;                 // pi + pi, 0x40C90FDB
inline constexpr float FixedToFloat = 0x1p-16f;                // 1 / 65536, 0x37800000
inline constexpr float WindSpeedRange = 0x1p+3f;               // 16 x 0.5, 0x41000000
inline constexpr float RpmToRadPerSec = 0x1.aceea2p-4f;        // TwoPi x 1/60, 0x3DD67751
inline constexpr float Rpm150000InRadPerSec = 0x1.eadfb8p+13f; // RpmToRadPerSec x 150000, 0x46756FDC
inline constexpr float PiTimes1000 = 0x1.88b2f8p+11f;          // pi x 1000, 0x4544597C
inline constexpr float PiOver200 = 0x1.015bfap-6f;             // pi x 0.005, 0x3C80ADFD
inline constexpr float PiOver40 = 0x1.41b2f8p-4f;              // pi x 0.025, 0x3DA0D97C
inline constexpr float PiTimes32 = 0x1.921fb6p+6f;             // pi x 32, 0x42C90FDB
inline constexpr float PiOver8 = 0x1.921fb6p-2f;               // pi x 0.125, 0x3EC90FDB
inline constexpr float Kelvin20 = 0x1.252666p+8f;              // 273.15 + 20, 0x43929333
inline constexpr float Kelvin200 = 0x1.d92666p+8f;             // 273.15 + 200, 0x43EC9333
inline constexpr float PiTimesPoint8 = 0x1.41b2f8p+1f;         // pi x 0.8, 0x4020D97C
inline constexpr float StepSeconds = 0x1.47ae14p-7f;           // 0.01, 0x3C23D70A
inline constexpr float ThreeStepSeconds = 0x1.eb851ep-6f;      // 0.01 x 3, 0x3CF5C28F
inline constexpr float EightStepSeconds = 0x1.47ae14p-4f;      // 0.01 x 8, 0x3DA3D70A
inline constexpr float NewtonsPerPoundForce = 0x1.1cc88cp+2f;  // 9.81 / 2.204623, 0x408E6446
inline constexpr float OneOver2240 = 0x1.d41d42p-12f;          // 1 / 2240, 0x39EA0EA1
inline constexpr float LongTonsPerKilogram = 0x1.0200fep-10f;  // 2.204623 x (1 / 2240), 0x3A81007F
// Pascals per psi, 9.81 / 2.204623 / 0.0254^2 folded at build time in double
// precision (the single-precision result would be 0x45D788E5).
inline constexpr float PascalsPerPsi = 0x1.af11cep+12f;        // 6897.1128, 0x45D788E7
inline constexpr float AtmospherePascals = 0x1.8c0b8ep+16f;    // 14.7 x PascalsPerPsi, 0x47C605C7
inline constexpr float RevsPerRadian = 0x1.45f306p-3f;         // 0.5 / pi, 0x3E22F983
inline constexpr float PiOver2 = 0x1.921fb6p+0f;               // pi x 0.5, 0x3FC90FDB

// Constants of single source files, built the same way.
inline constexpr float TwentyStepSeconds = 0x1.999998p-3f;     // 0.01 x 20, 0x3E4CCCCC (not 0.2f)
inline constexpr float DialStartAngle = -0x1.0bd084p+1f;       // pi x -0.666, 0xC005E842
inline constexpr float DialEndAngle = -0x1.056168p+2f;         // pi x -1.3, 0xC082B0B4
inline constexpr float Rpm1000Literal = 0x1.a2d70ap+6f;        // 104.71 stands for 1000 rpm, 0x42D16B85
inline constexpr float Rpm1500InRadPerSec = 0x1.3a2148p+7f;    // 104.71 x 1.5, 0x431D10A4
inline constexpr float Rpm2000InRadPerSec = 0x1.a2d70ap+7f;    // 104.71 + 104.71, 0x43516B85
inline constexpr float Rpm4000InRadPerSec = 0x1.a2d70ap+8f;    // 104.71 x 4, 0x43D16B85
inline constexpr float WheelDisplayScale = 0x1.1a9fbep-6f;     // 0.03 x 0.575, 0x3C8D4FDF
