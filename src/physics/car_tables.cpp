#include "physics/car_tables.h"

const CarTableEntry CarTable[CAR_COUNT] = {
    {"PDA", "PD GTI", "PD", 1},     {"VNA", "VN GT", "VN", 1},      {"VNT", "VN GT TURBO", "VN", 1},
    {"KM7", "KM7 GT", "KM", 1},     {"TQE", "TQE TURBO", "TQ", 1},  {"JWC", "JWC", "JW", 1},
    {"JWE", "JWE", "JW", 1},        {"BYS", "BYS3", "BY", 0},       {"NEK", "NE 700", "NE", 1},
    {"HOB", "HO", "HO", 1},         {"GU7", "GU70", "GU", 1},       {"CAW", "FORMULA VN", "CA", 0},
    {"PDZ", "PD GTR", "PD", 1},     {"NEZ", "NE GTR", "NE", 1},     {"CAQ", "FORMULA QJ", "F8", 0},
    {"TQZ", "TQE GTR", "TQ", 1},    {"VNZ", "VN GTR", "VN", 1},     {"GUZ", "GU70 GTR", "GU", 1},
    {"HMD", "ORVANT", "F1", 0},
};

const char* const FamilyTable[FAMILY_COUNT] = {"PD", "VN", "KM", "TQ", "JW", "BY",
                                               "NE", "HO", "GU", "CA", "F8", "F1"};
