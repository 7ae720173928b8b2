/*
 * Puts together vs.1.1 assembly text from fixed fragments: first the position and the optional
 * fog, then the colours and texture coordinates that the kind asks for. The fragments share
 * registers by agreement: v0 is the position, v3 the normal, v5 and v6 the two colours and v8 the
 * texture coordinates. A fragment may overwrite the temporaries r0 to r9, so none relies on what
 * an earlier one left there.
 */
#include "graphics/vertex_shader_text.h"

#include <cstdio>

namespace {

const char LitColour[] =
    "dp3 r3.x,v3,c10\nmax r3.x,r3.x,c95\ndp3 r0.x,v3,c7\nmov r1,c8\nmad r2.xyz,r0.x,c9,r1\n"
    "mad r4.xyz,r3.x,c6.xyz,r2.xyz\nmul oD0.xyz,r4.xyz,v5.xyz\nmov oD0.w,v5.w\n";
const char SunColourLit[] =
    "dp3 r3.x,v3,c10\nmax r3.x,r3.x,c95\nmul r4.xyz,c6.xyz,r3.x\nmul oD0.xyz,r4.xyz,v5.xyz\nmov oD0.w,v5.w\n";
// Takes v6 out of v5. In variant 1 AppendAmbient writes v6 to oD1, so the two outputs add up to v5
// again.
const char SunColourPreLit[] = "mov r2,v5\nsub oD0.xyz, r2.xyz, v6.xyz\nmov oD0.w,v5.w\n";
// m4x4 reads four registers in a row, here c31 to c34, which leaves c35 for the scale.
const char EnvironmentReflection[] =
    "mov oD0,v5\n; --- ENV MAP CODE\nsub r8, v0, c30\nmul r8,r8,c35\nmov r8.w,c92.x\n"
    "; Create r3, normalized vector from eye to vertex\ndp3 r3.w, r8, r8\nrsq r3.w, r3.w\nmul r3, r8, r3.w\n\n"
    "mov r9, v3\n; Calculate E - 2*(E dot N)*N\ndp3 r4, r3, r9\nadd r4, r4, r4\nmul r9, r9, r4\nadd r3, r3, -r9\n"
    "mov r3.w,c92.x\nm4x4 oT0,r3,c31\nmov oT0.w, c92.x\n\n";
// The reflection of the ray from the vertex to the eye, through the
// reflection texture matrix, with the layer colour's strength scaled by how
// far up the reflected ray points (its z texture coordinate, clamped).
const char LayerReflection[] =
    "mov oD0, c36\nsub r8, c30, v0\nmov r8.w,c92.x\n"
    "; r3, normalized vector from vertex to eye\ndp3 r3.w, r8, r8\nrsq r3.w, r3.w\nmul r3, r8, r3.w\n"
    "mov r9, v3\n; Calculate E - 2*(E dot N)*N\ndp3 r4, r3, r9\nadd r4, r4, r4\nmul r9, r9, r4\nadd r3, r3, -r9\n"
    "mov r3.w,c92.x\nm4x4 r4,r3,c31\nmov oT0,r4\n"
    "max r5.z,r4.z,c95.z\nmin r5.z,r5.z,c92.z\nmul oD0.xyz,c36.w,r5.z\n";
// The clamping is done in r5 because a vs.1.1 shader cannot read an output register back.
const char ProjectedCoordinates[] = "m4x4 r5,v0,c12\nmax r5,r5,c16\nmin oT0,r5,c17\n";
const char Caster0[] = "m4x4 oT0,v0,c80\n";
const char Caster1[] = "m4x4 oT1,v0,c84\n";
const char White[] = "mov oD0,c92\n";
const char Texture0[] = "mov oT0,v8\n";
const char Texture1[] = "mov oT1,v8\n";

// Writes the ambient colour to oD0 or oD1, as reg says. Odd variants copy it from v6, even ones
// compute it from the normal; variants 2 and 3 double it.
void AppendAmbient(std::string& s, int variant, int reg, int haze) {
  char text[256];
  const char* common = "dp3 r0.x,v3,c7\nmov r1,c8\nmad r2.xyzw,r0.x,c9,r1\n";
  switch (variant) {
    case 1:
      if (haze)
        s += reg == 0 ? "mov oD0,v6\n" : "mov oD1.xyz,v6\n";
      else
        snprintf(text, sizeof text, "mov oD%d,v6\n", reg), s += text;
      break;
    case 3:
      if (haze)
        s += reg == 0 ? "add oD0,v6,v6\n" : "add oD1.xyz,v6,v6\n";
      else
        snprintf(text, sizeof text, "add oD%d,v6,v6\n", reg), s += text;
      break;
    case 0:
      snprintf(text, sizeof text, "%smul oD%d.xyz,v5,r2\n", common, reg);
      s += text;
      // The comma keeps the append under the if. Outside it, the haze case would add the colour
      // lines a second time.
      if (!haze) snprintf(text, sizeof text, "mov oD%d.w,c92.w\n", reg), s += text;
      break;
    default:
      snprintf(text, sizeof text, "%smul r2,v5,r2\nadd oD%d.xyz,r2,r2\n", common, reg);
      s += text;
      if (!haze) snprintf(text, sizeof text, "mov oD%d.w,c92.w\n", reg), s += text;
      break;
  }
  // With the haze the alpha of oD0 is set apart from every variant.
  if (haze && reg == 0) s += "\nmov oD0.w,c92.w\n";
}

}  // namespace

int VertexShaderVertexKind(int kind, int variant) {
  // The text of kind 8 reads the normal in every variant, and vertex kind 10 has none, so this
  // test comes before the pre-lit one. Vertex kind 10 carries the second colour v6 instead.
  if (kind == 8) return 1;
  return variant & 1 ? 10 : 4;
}

std::string VertexShaderText(int kind, int variant, int haze) {
  if (kind == 14) {
    std::string s = "vs.1.1\nm4x4 oPos,v0,c80\n";
    if (haze) s += "mov oFog,c95.x\n";
    return s + ";mov oPos.xy,v0.xy\n;mov oPos.zw,c84\nmov oT0,c95\nmov oD0,c84\n";
  }
  // With haze the position goes through r0, since the fog is computed from its z: z * c90.x +
  // c90.y.
  std::string s = haze ? "vs.1.1\nm4x4 r0,v0,c0\nmov oPos,r0\nmad oFog,r0.z,c90.x,c90.y\n" : "vs.1.1\nm4x4 oPos,v0,c0\n";
  bool preLit = variant & 1;
  const char* sun = preLit ? SunColourPreLit : SunColourLit;
  switch (kind) {
    case 0: s += preLit ? "mov oD0,v5\n" : LitColour, s += Texture0; break;
    case 1: s += sun, AppendAmbient(s, variant, 1, haze), s += Caster0; break;
    case 2: s += sun, AppendAmbient(s, variant, 1, haze), s += Caster0, s += Caster1; break;
    case 3: s += sun, s += Caster0, s += Caster1; break;
    case 4: s += Caster0, s += Caster1, s += White; break;
    case 5: AppendAmbient(s, variant, 0, haze); break;
    case 6: s += sun, s += Texture0, s += Caster1; break;
    case 7: AppendAmbient(s, variant, 0, haze), s += Texture0; break;
    case 8: s += EnvironmentReflection; break;
    case 9: s += ProjectedCoordinates, s += sun; break;
    case 10: s += ProjectedCoordinates, s += sun, s += Caster1; break;
    case 11: s += LayerReflection, AppendAmbient(s, variant, 1, haze); break;
    case 12: s += ProjectedCoordinates, s += sun, s += Texture1; break;
    case 13: s += LayerReflection; break;
    case 15: s += Caster0, s += White; break;
    case 16: s += sun, s += Texture0; break;
    // An unknown kind gets the position and fog lines only.
    default: break;
  }
  return s;
}
