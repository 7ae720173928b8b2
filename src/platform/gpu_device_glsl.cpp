/*
 * Turns the drawing state of one draw into GLSL source text. MakeGlslKey boils the state down to a
 * small byte key, and the two text builders read nothing but that key, so equal keys give equal
 * source. The vertex and fragment texts meet in vDiffuse, vSpecular, vFog and one vTex per stage,
 * so a change to the name or type of one of these must be made on both sides. Values that don't
 * alter the code, such as matrices, the fog colour and the alpha reference, are uniforms and stay
 * out of the key.
 */
#include "platform/gpu_device_glsl.h"

#include <cstdio>
#include <cstring>

GlslKey MakeGlslKey(const GpuDeviceState& st) {
  GlslKey k;
  // Stages and fields not set below must hold the same bytes in equal keys, so everything starts
  // at zero.
  memset(&k, 0, sizeof k);
  // With a shader the layout is the buffer's own, whatever the shader was declared for.
  const GpuVertexShader* shader = st.shader;
  // An odd vertexShader value is not read as a format code and gives 0, as does a shader with no
  // stream set.
  uint32_t fvf = shader ? (st.stream ? st.stream->fvf : 0) : st.vertexShader & 1 ? 0 : st.vertexShader;
  // The serial keeps two shaders apart when their buffers share one layout.
  if (shader) memcpy(k.shaderSerial, &shader->serial, 4);
  k.fvfLow = (uint8_t)fvf;
  k.fvfHigh = (uint8_t)(fvf >> 8);
  k.texSizes[0] = (uint8_t)(fvf >> 16);
  k.texSizes[1] = (uint8_t)(fvf >> 24);
  int texCount = (fvf & FVF_TEXCOUNT_MASK) >> FVF_TEXCOUNT_SHIFT;
  for (int i = 0; i < 8; i++) {
    const uint32_t* s = st.stageStates[i];
    // The first stage whose operation is disabled or 0 ends the chain. Whatever later stages hold
    // stays out of the key, so it can't cause a second program with the same text.
    if (s[TSS_COLOROP] == TOP_DISABLE || s[TSS_COLOROP] == 0) break;
    GlslStage& g = k.stages[i];
    g.colorOp = (uint8_t)s[TSS_COLOROP];
    g.colorArg1 = (uint8_t)s[TSS_COLORARG1];
    g.colorArg2 = (uint8_t)s[TSS_COLORARG2];
    g.colorArg0 = (uint8_t)s[TSS_COLORARG0];
    g.alphaOp = (uint8_t)s[TSS_ALPHAOP];
    g.alphaArg1 = (uint8_t)s[TSS_ALPHAARG1];
    g.alphaArg2 = (uint8_t)s[TSS_ALPHAARG2];
    g.alphaArg0 = (uint8_t)s[TSS_ALPHAARG0];
    g.resultTemp = s[TSS_RESULTARG] == TA_TEMP;
    uint32_t tc = s[TSS_TEXCOORDINDEX] & 0xFFFF;
    // On the fixed path a set the format lacks becomes 255, which VertexShaderText turns into a
    // zero coordinate: with texCount 1, index 1 gives 255. With a shader the index picks one of
    // eight output registers, hence the mask to 0..7.
    g.texCoord = shader ? (uint8_t)(tc & 7) : (uint8_t)((int)tc < texCount ? tc : 255);
    g.cube = st.textures[i] && st.textures[i]->IsCube();
    k.stageCount = (uint8_t)(i + 1);
  }
  const uint32_t* rs = st.renderStates;
  // A test that lets everything pass is stored as 0, so it shares its program with the test
  // switched off.
  if (rs[RS_ALPHATESTENABLE] && rs[RS_ALPHAFUNC] != CMP_ALWAYS) k.alphaFunc = (uint8_t)rs[RS_ALPHAFUNC];
  if (rs[RS_FOGENABLE]) {
    // The table mode wins over the vertex mode. Positions already in screen space get no view
    // depth here, so they fall back to 4, as does a mode outside the three formulas. A shader
    // overrides all of this with 5.
    uint32_t mode = rs[RS_FOGTABLEMODE] ? rs[RS_FOGTABLEMODE] : rs[RS_FOGVERTEXMODE];
    if ((fvf & FVF_POSITION_MASK) == FVF_XYZRHW || mode == FOG_NONE || mode > FOG_LINEAR) mode = 4;
    if (shader) mode = 5;
    k.fogMode = (uint8_t)mode;
  }
  k.specular = rs[RS_SPECULARENABLE] != 0;
  return k;
}

static uint32_t Fvf(const GlslKey& k) {
  // The casts come before the shifts because a uint8_t promotes to int, where a top byte of 0x80
  // or more shifted by 24 would not fit.
  return k.fvfLow | (uint32_t)k.fvfHigh << 8 | (uint32_t)k.texSizes[0] << 16 | (uint32_t)k.texSizes[1] << 24;
}

// Attribute locations: 0 position, 1 diffuse, 2 specular, 3.. texture pairs.
std::string VertexShaderText(const GlslKey& k) {
  uint32_t fvf = Fvf(k);
  bool rhw = (fvf & FVF_POSITION_MASK) == FVF_XYZRHW;
  int texCount = (fvf & FVF_TEXCOUNT_MASK) >> FVF_TEXCOUNT_SHIFT;
  std::string s =
      "#version 330 core\n"
      "layout(location = 0) in vec4 aPosition;\n"
      "uniform mat4 uWorldViewProjection;\n"
      "uniform mat4 uWorldView;\n"
      "uniform vec4 uViewport;\n"  // x, y, width, height in pixels
      "uniform vec4 uFog;\n"       // start, end, density
      "invariant gl_Position;\n"
      "out vec4 vDiffuse;\n"
      "out vec4 vSpecular;\n"
      "out float vFog;\n";
  if (fvf & FVF_DIFFUSE) s += "layout(location = 1) in vec4 aDiffuse;\n";
  if (fvf & FVF_SPECULAR) s += "layout(location = 2) in vec4 aSpecular;\n";
  char line[160];
  for (int i = 0; i < texCount; i++) {
    // Missing components read as 0 (a 2-component set gives a direction in the plane z = 0).
    snprintf(line, sizeof line, "layout(location = %d) in vec3 aTex%d;\n", 3 + i, i);
    s += line;
  }
  for (int i = 0; i < k.stageCount; i++) {
    snprintf(line, sizeof line, "out vec3 vTex%d;\n", i);
    s += line;
  }
  s += "void main() {\n";
  // Undoes the viewport mapping and the later division by w. With a viewport at x = 0 and 640
  // wide, x = 320 gives n.x = 320 / 640 * 2 - 1 = 0. A stored reciprocal of 0.5 gives w = 2, which
  // multiplies n and is divided out again after the vertex stage. A reciprocal of 0 is taken as w
  // = 1 to avoid dividing by zero.
  if (rhw) {
    // Screen pixels of the render target, with the reciprocal of w.
    s += "  float w = aPosition.w != 0.0 ? 1.0 / aPosition.w : 1.0;\n"
         "  vec2 n = vec2((aPosition.x - uViewport.x) / uViewport.z * 2.0 - 1.0,\n"
         "                1.0 - (aPosition.y - uViewport.y) / uViewport.w * 2.0);\n"
         "  vec4 clip = vec4(n * w, aPosition.z * w, w);\n";
  } else {
    s += "  vec4 clip = uWorldViewProjection * vec4(aPosition.xyz, 1.0);\n";
  }
  // Depth from 0 to w; row 0 at the top; pixel centres on whole coordinates.
  s += "  gl_Position = vec4(clip.x + clip.w / uViewport.z, -clip.y + clip.w / uViewport.w,\n"
       "                     2.0 * clip.z - clip.w, clip.w);\n";
  // Without vertex colours diffuse is white, which leaves a texture unchanged when multiplied, and
  // specular is black, which adds nothing.
  s += fvf & FVF_DIFFUSE ? "  vDiffuse = clamp(aDiffuse, 0.0, 1.0);\n" : "  vDiffuse = vec4(1.0);\n";
  s += fvf & FVF_SPECULAR ? "  vSpecular = clamp(aSpecular, 0.0, 1.0);\n" : "  vSpecular = vec4(0.0);\n";
  // vFog is the share of the pixel's own colour that remains: 1 is no fog, 0 is fog colour only.
  // In the linear case, start 10 and end 50 at depth 20 give (50 - 20) / (50 - 10) = 0.75. Depths
  // outside the range are caught by the clamp that follows.
  switch (k.fogMode) {
    case FOG_LINEAR: s += "  float d = (uWorldView * vec4(aPosition.xyz, 1.0)).z;\n  vFog = (uFog.y - d) / (uFog.y - uFog.x);\n"; break;
    case FOG_EXP: s += "  float d = (uWorldView * vec4(aPosition.xyz, 1.0)).z;\n  vFog = exp(-uFog.z * d);\n"; break;
    case FOG_EXP2: s += "  float d = (uWorldView * vec4(aPosition.xyz, 1.0)).z * uFog.z;\n  vFog = exp(-d * d);\n"; break;
    case 4: s += fvf & FVF_SPECULAR ? "  vFog = vSpecular.a;\n" : "  vFog = 1.0;\n"; break;
    default: s += "  vFog = 1.0;\n"; break;
  }
  s += "  vFog = clamp(vFog, 0.0, 1.0);\n";
  for (int i = 0; i < k.stageCount; i++) {
    int tc = k.stages[i].texCoord;
    if (tc == 255)
      snprintf(line, sizeof line, "  vTex%d = vec3(0.0);\n", i);
    else
      snprintf(line, sizeof line, "  vTex%d = aTex%d;\n", i, tc);
    s += line;
  }
  s += "}\n";
  return s;
}

// The low bits choose a source and two flags modify it, alpha replication before complement. With
// both flags, the texture of stage 2 becomes (1.0 - vec4(t2.a)). The brackets let Operation append
// .a or .rgb to the result.
static std::string Arg(int arg, int stage) {
  std::string base;
  switch (arg & TA_SELECTMASK) {
    case TA_DIFFUSE: base = "diffuse"; break;
    case TA_CURRENT: base = stage == 0 ? "diffuse" : "current"; break;
    case TA_TEXTURE: base = "t" + std::to_string(stage); break;
    case TA_TFACTOR: base = "uTextureFactor"; break;
    case TA_SPECULAR: base = "specular"; break;
    case TA_TEMP: base = "temp"; break;
    default: base = "current"; break;
  }
  if (arg & TA_ALPHAREPLICATE) base = "vec4(" + base + ".a)";
  if (arg & TA_COMPLEMENT) base = "(1.0 - " + base + ")";
  return base;
}

// Works on whole vec4 values for colour and alpha alike; FragmentShaderText then keeps .rgb or .a.
// Operands are pasted as text, sometimes twice, so each must be a self-contained expression.
static std::string Operation(int op, const std::string& a1, const std::string& a2, const std::string& a0,
                             int stage) {
  std::string tex = "t" + std::to_string(stage);
  switch (op) {
    case TOP_SELECTARG1: return a1;
    case TOP_SELECTARG2: return a2;
    case TOP_MODULATE: return "(" + a1 + " * " + a2 + ")";
    case TOP_MODULATE2X: return "(" + a1 + " * " + a2 + " * 2.0)";
    case TOP_MODULATE4X: return "(" + a1 + " * " + a2 + " * 4.0)";
    case TOP_ADD: return "(" + a1 + " + " + a2 + ")";
    case TOP_ADDSIGNED: return "(" + a1 + " + " + a2 + " - 0.5)";
    case TOP_ADDSIGNED2X: return "((" + a1 + " + " + a2 + " - 0.5) * 2.0)";
    case TOP_SUBTRACT: return "(" + a1 + " - " + a2 + ")";
    case TOP_ADDSMOOTH: return "(" + a1 + " + " + a2 + " - " + a1 + " * " + a2 + ")";
    // mix returns its first argument at factor 0, so a2 goes first: a diffuse alpha of 0.25 gives
    // a quarter of a1 and three quarters of a2.
    case TOP_BLENDDIFFUSEALPHA: return "mix(" + a2 + ", " + a1 + ", diffuse.a)";
    case TOP_BLENDTEXTUREALPHA: return "mix(" + a2 + ", " + a1 + ", " + tex + ".a)";
    case TOP_BLENDFACTORALPHA: return "mix(" + a2 + ", " + a1 + ", uTextureFactor.a)";
    case TOP_BLENDTEXTUREALPHAPM: return "(" + a1 + " + " + a2 + " * (1.0 - " + tex + ".a))";
    case TOP_BLENDCURRENTALPHA: return "mix(" + a2 + ", " + a1 + ", current.a)";
    case TOP_MODULATEALPHA_ADDCOLOR: return "(" + a1 + " + " + a1 + ".a * " + a2 + ")";
    case TOP_MODULATECOLOR_ADDALPHA: return "(" + a1 + " * " + a2 + " + " + a1 + ".a)";
    case TOP_MODULATEINVALPHA_ADDCOLOR: return "((1.0 - " + a1 + ".a) * " + a2 + " + " + a1 + ")";
    case TOP_MODULATEINVCOLOR_ADDALPHA: return "((1.0 - " + a1 + ") * " + a2 + " + " + a1 + ".a)";
    case TOP_DOTPRODUCT3:
      // Maps components from 0..1 to -1..1 before the dot product, so 0.5 counts as 0. The clamped
      // scalar fills all four components, alpha included.
      return "vec4(clamp(dot((" + a1 + ".rgb - 0.5) * 2.0, (" + a2 + ".rgb - 0.5) * 2.0), 0.0, 1.0))";
    case TOP_MULTIPLYADD: return "(" + a0 + " + " + a1 + " * " + a2 + ")";
    case TOP_LERP: return "mix(" + a2 + ", " + a1 + ", " + a0 + ")";
    default: return "(" + a1 + " * " + a2 + ")";
  }
}

// The text refers to a and r, the integers that FragmentShaderText declares just before the test.
static const char* Compare(int func) {
  switch (func) {
    case CMP_NEVER: return "false";
    case CMP_LESS: return "a < r";
    case CMP_EQUAL: return "a == r";
    case CMP_LESSEQUAL: return "a <= r";
    case CMP_GREATER: return "a > r";
    case CMP_NOTEQUAL: return "a != r";
    case CMP_GREATEREQUAL: return "a >= r";
    default: return "true";
  }
}

std::string FragmentShaderText(const GlslKey& k) {
  std::string s =
      "#version 330 core\n"
      "in vec4 vDiffuse;\n"
      "in vec4 vSpecular;\n"
      "in float vFog;\n"
      "uniform vec4 uTextureFactor;\n"
      "uniform vec4 uFogColour;\n"
      "uniform int uAlphaRef;\n"
      "out vec4 oColour;\n";
  char line[128];
  for (int i = 0; i < k.stageCount; i++) {
    snprintf(line, sizeof line, "in vec3 vTex%d;\nuniform %s uTexture%d;\n", i,
             k.stages[i].cube ? "samplerCube" : "sampler2D", i);
    s += line;
  }
  s += "void main() {\n"
       "  vec4 diffuse = vDiffuse;\n"
       "  vec4 specular = vSpecular;\n"
       "  vec4 current = diffuse;\n"
       "  vec4 temp = vec4(0.0);\n";
  // Order matters: each stage can read what earlier ones left in current and temp. Only current
  // reaches the output, so a result sent to temp counts only if a later stage reads it.
  for (int i = 0; i < k.stageCount; i++) {
    const GlslStage& g = k.stages[i];
    // An empty stage samples the white texture bound in its place.
    // A cube samples by the direction as it stands: its faces went up in the same order and orientation.
    snprintf(line, sizeof line, "  vec4 t%d = texture(uTexture%d, vTex%d%s);\n", i, i, i, g.cube ? "" : ".xy");
    s += line;
    std::string colour = Operation(g.colorOp, Arg(g.colorArg1, i), Arg(g.colorArg2, i), Arg(g.colorArg0, i), i);
    // A disabled alpha operation passes the current alpha through while the colour operation still
    // runs.
    std::string alpha = g.alphaOp == TOP_DISABLE || g.alphaOp == 0
                            ? Arg(TA_CURRENT, i)
                            : Operation(g.alphaOp, Arg(g.alphaArg1, i), Arg(g.alphaArg2, i), Arg(g.alphaArg0, i), i);
    // Clamping after each stage keeps overshoot from reaching the next: 0.8 * 0.8 * 2.0 = 1.28 is
    // stored as 1.0.
    s += std::string("  ") + (g.resultTemp ? "temp" : "current") + " = clamp(vec4((" + colour + ").rgb, (" + alpha +
         ").a), 0.0, 1.0);\n";
  }
  s += "  vec4 colour = current;\n";
  // Specular goes on after the last stage and before fog, so fog covers highlights too. Both touch
  // only rgb, leaving alpha as the stages made it for the test below.
  if (k.specular) s += "  colour.rgb = clamp(colour.rgb + specular.rgb, 0.0, 1.0);\n";
  if (k.fogMode) s += "  colour.rgb = mix(uFogColour.rgb, colour.rgb, vFog);\n";
  if (k.alphaFunc) {
    // Rounding to whole steps of 0..255 makes equality tests exact: an alpha of 0.5 gives
    // int(127.5 + 0.5) = 128.
    s += "  int a = int(colour.a * 255.0 + 0.5);\n  int r = uAlphaRef;\n";
    s += std::string("  if (!(") + Compare(k.alphaFunc) + ")) discard;\n";
  }
  s += "  oColour = colour;\n}\n";
  return s;
}
