// The world objects that lie under this frame's car shadows: each one gets
// the bits of the casters that reach it, so that its merged element is
// drawn shadowed by them.
#pragma once

class World;
struct ShadowCaster;

// Casters 0..count-1 with their ground centres (metres) and reach.
void MarkShadowReceivers(World& world, const float (*centres)[3], int count, float reach);
