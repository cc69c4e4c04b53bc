/*
 * Holds the GLSL ES sources of the built-in programs as C strings, one per stage. A vertex and a
 * fragment source fit together when they agree on varyings such as v_texCoord in 2D or
 * TextureCoordOut in 3D. The TN_ matrices and textures are used without a declaration, and the lit
 * stages test MAX_..._LIGHT_NUM, so the text compiled ahead of a source has to supply both.
 * Skinned and lit stages are joined from shared pieces during static initialisation.
 */
#include "tern/renderer/BuiltinShaders.h"

#include <string>

namespace tern::shaders {

// ---- 2D stages -------------------------------------------------------------

const char* const POSITION_TEXTURE_COLOR_VERT = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
void main()
{
    gl_Position = TN_MVPMatrix * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
)";

// Applies the projection alone, so a_position must already have the model-view in it. Using it
// with node-space vertices would drop the node's transform.
const char* const POSITION_TEXTURE_COLOR_NO_MVP_VERT = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
void main()
{
    gl_Position = TN_PMatrix * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
)";

// Multiplies channel by channel, so the vertex alpha does not scale the colour; with premultiplied
// textures the vertex colour has to be premultiplied as well.
const char* const POSITION_TEXTURE_COLOR_FRAG = R"(
precision lowp float;
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
void main()
{
    gl_FragColor = v_fragmentColor * texture2D(TN_Texture0, v_texCoord);
}
)";

const char* const POSITION_TEXTURE_COLOR_ALPHA_TEST_FRAG = R"(
precision lowp float;
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
uniform float TN_alpha_value;
void main()
{
    vec4 texColor = texture2D(TN_Texture0, v_texCoord);
    if (texColor.a <= TN_alpha_value)
        discard;
    gl_FragColor = texColor * v_fragmentColor;
}
)";

const char* const POSITION_COLOR_VERT = R"(
attribute vec4 a_position;
attribute vec4 a_color;
varying lowp vec4 v_fragmentColor;
void main()
{
    gl_Position = TN_MVPMatrix * a_position;
    v_fragmentColor = a_color;
}
)";

const char* const POSITION_COLOR_FRAG = R"(
precision lowp float;
varying lowp vec4 v_fragmentColor;
void main()
{
    gl_FragColor = v_fragmentColor;
}
)";

// The x of the texture coordinate carries the point size in pixels. The colour leaves
// premultiplied: (1, 0.5, 0) at alpha 0.5 with u_alpha 0.5 becomes (0.25, 0.125, 0) at 0.25, so
// the blend must not scale it by alpha again.
const char* const POSITION_COLOR_TEX_AS_POINTSIZE_VERT = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform float u_alpha;
varying lowp vec4 v_fragmentColor;
void main()
{
    gl_Position = TN_MVPMatrix * a_position;
    gl_PointSize = a_texCoord.x;
    v_fragmentColor = vec4(a_color.rgb * a_color.a * u_alpha, a_color.a * u_alpha);
}
)";

// Passes no colour on. A fragment stage that reads v_fragmentColor fails to link with it; the two
// that follow do not read it.
const char* const POSITION_TEXTURE_VERT = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
varying mediump vec2 v_texCoord;
void main()
{
    gl_Position = TN_MVPMatrix * a_position;
    v_texCoord = a_texCoord;
}
)";

const char* const POSITION_TEXTURE_FRAG = R"(
precision lowp float;
varying mediump vec2 v_texCoord;
void main()
{
    gl_FragColor = texture2D(TN_Texture0, v_texCoord);
}
)";

// GL sets uniforms to 0 at link time, so until u_color is set this draws transparent black.
const char* const POSITION_TEXTURE_UCOLOR_FRAG = R"(
precision lowp float;
uniform vec4 u_color;
varying mediump vec2 v_texCoord;
void main()
{
    gl_FragColor = texture2D(TN_Texture0, v_texCoord) * u_color;
}
)";

// An alpha-only texture reads its colour as 0, so a plain product would come out black. The colour
// is taken from the vertex and the texture only scales the alpha.
const char* const POSITION_TEXTURE_A8_COLOR_FRAG = R"(
precision lowp float;
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
void main()
{
    gl_FragColor = vec4(v_fragmentColor.rgb, v_fragmentColor.a * texture2D(TN_Texture0, v_texCoord).a);
}
)";

const char* const POSITION_UCOLOR_VERT = R"(
attribute vec4 a_position;
uniform vec4 u_color;
uniform float u_pointSize;
varying lowp vec4 v_fragmentColor;
void main()
{
    gl_Position = TN_MVPMatrix * a_position;
    gl_PointSize = u_pointSize;
    v_fragmentColor = u_color;
}
)";

// Spells a_texcoord with a small c, unlike the other stages, so binding by name has to match.
// Premultiplying here lets the fragment stage cut pixels by scaling all four channels.
const char* const POSITION_COLOR_LENGTH_TEXTURE_VERT = R"(
attribute vec4 a_position;
attribute vec2 a_texcoord;
attribute vec4 a_color;
uniform float u_alpha;
varying lowp vec4 v_color;
varying mediump vec2 v_texcoord;
void main()
{
    v_color = vec4(a_color.rgb * a_color.a * u_alpha, a_color.a * u_alpha);
    v_texcoord = a_texcoord;
    gl_Position = TN_MVPMatrix * a_position;
}
)";

// Coordinates run outward from a centre at (0, 0): at (0.5, 0.5) the length is about 0.71 and the
// colour stays, at (0.8, 0.8) it is about 1.13 and the pixel becomes 0. The edge is hard, with no
// smoothing.
const char* const POSITION_COLOR_LENGTH_TEXTURE_FRAG = R"(
varying lowp vec4 v_color;
varying mediump vec2 v_texcoord;
void main()
{
    // Inside the unit circle of the texture coordinates: the colour; outside: nothing.
    gl_FragColor = v_color * step(0.0, 1.0 - length(v_texcoord));
}
)";

const char* const LABEL_DISTANCE_FIELD_NORMAL_FRAG = R"(
precision lowp float;
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
uniform vec4 u_textColor;
void main()
{
    float dist = texture2D(TN_Texture0, v_texCoord).a;
    float alpha = smoothstep(0.46, 0.54, dist) * u_textColor.a;
    gl_FragColor = v_fragmentColor * vec4(u_textColor.rgb, alpha);
}
)";

// The square root starts the glow at a distance value of 0.25, outside the glyph. At 0.36 the text
// coverage is still 0 and the glow about 0.1, so the effect colour shows faintly; inside, coverage
// reaches 1 and the maximum keeps the text solid.
const char* const LABEL_DISTANCE_FIELD_GLOW_FRAG = R"(
precision lowp float;
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
uniform vec4 u_effectColor;
uniform vec4 u_textColor;
void main()
{
    float dist = texture2D(TN_Texture0, v_texCoord).a;
    float alpha = smoothstep(0.46, 0.54, dist);
    float glow = smoothstep(0.5, 1.0, sqrt(dist));
    vec4 color = u_effectColor * (1.0 - alpha) + u_textColor * alpha;
    gl_FragColor = v_fragmentColor * vec4(color.rgb, max(alpha, glow) * color.a);
}
)";

// The weights are the Rec. 709 luminance ones and add up to 1, so white stays white and pure red
// becomes 0.2126. The tint is applied first and so counts towards the grey.
const char* const POSITION_TEXTURE_GRAY_FRAG = R"(
precision mediump float;
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
void main()
{
    vec4 c = v_fragmentColor * texture2D(TN_Texture0, v_texCoord);
    gl_FragColor.xyz = vec3(0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b);
    gl_FragColor.w = c.w;
}
)";

const char* const LABEL_NORMAL_FRAG = R"(
precision lowp float;
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
uniform vec4 u_textColor;
void main()
{
    gl_FragColor = v_fragmentColor * vec4(u_textColor.rgb, u_textColor.a * texture2D(TN_Texture0, v_texCoord).a);
}
)";

// One texture holds two shapes: the glyph in alpha and the glyph with its outline in red. The
// outline pass leaves out what the text covers: with red 1 and alpha 0.75 it draws a quarter, so
// the passes do not pile up on the glyph's edge. u_effectType is an int and has to be set with an
// integer uniform call.
const char* const LABEL_OUTLINE_FRAG = R"(
precision lowp float;
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
uniform vec4 u_effectColor;
uniform vec4 u_textColor;
uniform int u_effectType; // 0 the text, 1 the outline, else the shadow
void main()
{
    vec4 sample = texture2D(TN_Texture0, v_texCoord);
    float fontAlpha = sample.a;
    float outlineAlpha = sample.r;
    if (u_effectType == 0) {
        gl_FragColor = v_fragmentColor * vec4(u_textColor.rgb, u_textColor.a * fontAlpha);
    } else if (u_effectType == 1) {
        gl_FragColor = v_fragmentColor
            * vec4(u_effectColor.rgb, u_effectColor.a * outlineAlpha * (1.0 - fontAlpha));
    } else {
        gl_FragColor = v_fragmentColor * vec4(u_effectColor.rgb, u_effectColor.a * outlineAlpha);
    }
}
)";

// ETC1 has no alpha, so a second texture carries it and must be bound to its own unit. The colour
// is multiplied by that alpha here: 0.8 at alpha 0.5 becomes 0.4, as a blend for premultiplied
// colour expects.
const char* const ETC1_AS_POSITION_TEXTURE_COLOR_FRAG = R"(
precision mediump float;
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
void main()
{
    // Colour from the first texture, alpha from the red channel of the second.
    vec4 t = vec4(texture2D(TN_Texture0, v_texCoord).rgb, texture2D(TN_Texture1, v_texCoord).r);
    t.rgb *= t.a;
    gl_FragColor = v_fragmentColor * t;
}
)";

// The grey is a weighted sum of colours already scaled by the texture's alpha, so it takes the
// same blend as the coloured version.
const char* const ETC1_AS_POSITION_TEXTURE_GRAY_FRAG = R"(
precision mediump float;
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
void main()
{
    vec4 t = vec4(texture2D(TN_Texture0, v_texCoord).rgb, texture2D(TN_Texture1, v_texCoord).r);
    t.rgb *= t.a;
    vec4 c = v_fragmentColor * t;
    gl_FragColor.xyz = vec3(0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b);
    gl_FragColor.w = c.a;
}
)";

// Hands on the position from before the matrix. Centre and radius are therefore measured in the
// layer's own space, and scaling the layer scales the gradient with it.
const char* const LAYER_RADIAL_GRADIENT_VERT = R"(
attribute vec4 a_position;
varying vec4 v_position;
void main()
{
    gl_Position = TN_MVPMatrix * a_position;
    v_position = a_position;
}
)";

// Distance is measured in radii, so u_radius must be above 0. With radius 100 and u_expand 0.2, a
// point 60 away has d = 0.6 and gets (0.6 - 0.2) / 0.8 = 0.5, an even mix. A u_expand of 1 does
// not reach the division by 0, as d <= 1 then takes the first branch.
const char* const LAYER_RADIAL_GRADIENT_FRAG = R"(
precision highp float;
uniform vec4 u_startColor;
uniform vec4 u_endColor;
uniform vec2 u_center;
uniform float u_radius;
uniform float u_expand;
varying vec4 v_position;
void main()
{
    float d = distance(v_position.xy, u_center) / u_radius;
    if (d <= 1.0) {
        if (d <= u_expand)
            gl_FragColor = u_startColor;
        else
            gl_FragColor = mix(u_startColor, u_endColor, (d - u_expand) / (1.0 - u_expand));
    } else {
        gl_FragColor = vec4(0.0, 0.0, 0.0, 0.0);
    }
}
)";

// Takes x and y as clip coordinates, with no matrix. With w at 1, depth is the final z in the
// range -1 to 1; under the default depth range 1 is stored as 1.0, the far end, and 0 as 0.5.
const char* const CAMERA_CLEAR_VERT = R"(
uniform float depth;
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
void main()
{
    gl_Position = a_position;
    gl_Position.z = depth;
    gl_Position.w = 1.0;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
)";

const char* const CAMERA_CLEAR_FRAG = R"(
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
void main()
{
    gl_FragColor = v_fragmentColor;
}
)";

// ---- 3D stages -------------------------------------------------------------

const char* const POSITION_3D_VERT = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
varying mediump vec2 TextureCoordOut;
void main()
{
    gl_Position = TN_MVPMatrix * a_position;
    TextureCoordOut = a_texCoord;
    TextureCoordOut.y = 1.0 - TextureCoordOut.y;
}
)";

const char* const COLOR_3D_FRAG = R"(
varying mediump vec2 TextureCoordOut;
uniform vec4 u_color;
void main()
{
    gl_FragColor = u_color;
}
)";

// TextureCoordOut arrives with y already flipped by the vertex stage; flipping it again here would
// turn the image over.
const char* const COLOR_TEXTURE_3D_FRAG = R"(
varying mediump vec2 TextureCoordOut;
uniform vec4 u_color;
void main()
{
    gl_FragColor = texture2D(TN_Texture0, TextureCoordOut) * u_color;
}
)";

// The skinning palette: 60 joints of three vec4 rows each. The first
// influence always counts; each further one only while its weight is above 0.
const char* const kSkinningPalette = R"(
const int SKINNING_JOINT_COUNT = 60;
attribute vec4 a_blendWeight;
attribute vec4 a_blendIndex;
uniform vec4 u_matrixPalette[SKINNING_JOINT_COUNT * 3];
vec4 paletteRow1;
vec4 paletteRow2;
vec4 paletteRow3;
void addInfluence(float weight, float index)
{
    int row = int(index) * 3;
    paletteRow1 += u_matrixPalette[row] * weight;
    paletteRow2 += u_matrixPalette[row + 1] * weight;
    paletteRow3 += u_matrixPalette[row + 2] * weight;
}
void buildPalette()
{
    paletteRow1 = vec4(0.0);
    paletteRow2 = vec4(0.0);
    paletteRow3 = vec4(0.0);
    addInfluence(a_blendWeight[0], a_blendIndex[0]);
    if (a_blendWeight[1] > 0.0) {
        addInfluence(a_blendWeight[1], a_blendIndex[1]);
        if (a_blendWeight[2] > 0.0) {
            addInfluence(a_blendWeight[2], a_blendIndex[2]);
            if (a_blendWeight[3] > 0.0) {
                addInfluence(a_blendWeight[3], a_blendIndex[3]);
            }
        }
    }
}
vec4 skinPosition(vec3 position)
{
    vec4 p = vec4(position, 1.0);
    return vec4(dot(p, paletteRow1), dot(p, paletteRow2), dot(p, paletteRow3), 1.0);
}
vec3 skinDirection(vec3 direction)
{
    vec4 d = vec4(direction, 0.0);
    return vec3(dot(d, paletteRow1), dot(d, paletteRow2), dot(d, paletteRow3));
}
)";

// The palette text comes first, as GLSL wants functions declared before use, and buildPalette must
// run before skinPosition, which reads the rows it sums. Joint 5 uses rows 15 to 17. Weights need
// to add up to 1, or the mesh changes size, and to be packed from the front: (0.5, 0, 0.5, 0)
// stops at the second and loses the third.
const std::string kSkinPositionTexture3DVert = std::string(kSkinningPalette) + R"(
attribute vec3 a_position;
attribute vec2 a_texCoord;
varying mediump vec2 TextureCoordOut;
void main()
{
    buildPalette();
    gl_Position = TN_MVPMatrix * skinPosition(a_position);
    TextureCoordOut = a_texCoord;
    TextureCoordOut.y = 1.0 - TextureCoordOut.y;
}
)";
// Points into the string above, which must stay unchanged while the pointer is in use. Both are
// set up during static initialisation, in the order written; an initialiser in another source file
// may run earlier and find null here. The same holds for the other c_str() pointers below.
const char* const SKIN_POSITION_TEXTURE_3D_VERT = kSkinPositionTexture3DVert.c_str();

// Lit vertex stage: eye-space light vectors (tangent space with normal mapping).
const char* const kLitVertexDeclarations = R"(
#if (MAX_DIRECTIONAL_LIGHT_NUM > 0)
uniform vec3 u_DirLightSourceDirection[MAX_DIRECTIONAL_LIGHT_NUM];
#endif
#if (MAX_POINT_LIGHT_NUM > 0)
uniform vec3 u_PointLightSourcePosition[MAX_POINT_LIGHT_NUM];
varying vec3 v_vertexToPointLightDirection[MAX_POINT_LIGHT_NUM];
#endif
#if (MAX_SPOT_LIGHT_NUM > 0)
uniform vec3 u_SpotLightSourcePosition[MAX_SPOT_LIGHT_NUM];
uniform vec3 u_SpotLightSourceDirection[MAX_SPOT_LIGHT_NUM];
varying vec3 v_vertexToSpotLightDirection[MAX_SPOT_LIGHT_NUM];
#endif
#ifdef USE_NORMAL_MAPPING
attribute vec3 a_tangent;
attribute vec3 a_binormal;
#if (MAX_DIRECTIONAL_LIGHT_NUM > 0)
varying vec3 v_dirLightDirection[MAX_DIRECTIONAL_LIGHT_NUM];
#endif
#if (MAX_SPOT_LIGHT_NUM > 0)
varying vec3 v_spotLightDirection[MAX_SPOT_LIGHT_NUM];
#endif
#else
varying vec3 v_normal;
#endif
attribute vec2 a_texCoord;
attribute vec3 a_normal;
varying mediump vec2 TextureCoordOut;

vec3 toTangentSpace(vec3 v, vec3 t, vec3 b, vec3 n)
{
    return vec3(dot(v, t), dot(v, b), dot(v, n));
}

void passLighting(vec4 ePosition, vec3 normal, vec3 tangent, vec3 binormal)
{
    vec3 eNormal = normalize(TN_NormalMatrix * normal);
#ifdef USE_NORMAL_MAPPING
    vec3 eTangent = normalize(TN_NormalMatrix * tangent);
    vec3 eBinormal = normalize(TN_NormalMatrix * binormal);
#if (MAX_DIRECTIONAL_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_DIRECTIONAL_LIGHT_NUM; ++i)
        v_dirLightDirection[i] = toTangentSpace(u_DirLightSourceDirection[i], eTangent, eBinormal, eNormal);
#endif
#if (MAX_POINT_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_POINT_LIGHT_NUM; ++i)
        v_vertexToPointLightDirection[i] = toTangentSpace(u_PointLightSourcePosition[i] - ePosition.xyz,
                                                          eTangent, eBinormal, eNormal);
#endif
#if (MAX_SPOT_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_SPOT_LIGHT_NUM; ++i) {
        v_vertexToSpotLightDirection[i] = toTangentSpace(u_SpotLightSourcePosition[i] - ePosition.xyz,
                                                         eTangent, eBinormal, eNormal);
        v_spotLightDirection[i] = toTangentSpace(u_SpotLightSourceDirection[i], eTangent, eBinormal, eNormal);
    }
#endif
#else
#if (MAX_POINT_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_POINT_LIGHT_NUM; ++i)
        v_vertexToPointLightDirection[i] = u_PointLightSourcePosition[i] - ePosition.xyz;
#endif
#if (MAX_SPOT_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_SPOT_LIGHT_NUM; ++i)
        v_vertexToSpotLightDirection[i] = u_SpotLightSourcePosition[i] - ePosition.xyz;
#endif
    v_normal = eNormal;
#endif
}
)";

// Goes through eye space in two steps because passLighting needs the eye position; light positions
// and directions must be in eye space too. The point and spot vectors are passed on without
// normalising, since the fragment stage gets the distance from their length. With normal mapping
// they are expressed in tangent space, which keeps lengths right if tangent, binormal and normal
// are perpendicular. Without it the zero tangents are ignored.
const std::string kPositionNormalTexture3DVert = std::string(kLitVertexDeclarations) + R"(
attribute vec4 a_position;
void main()
{
    vec4 ePosition = TN_MVMatrix * a_position;
#ifdef USE_NORMAL_MAPPING
    passLighting(ePosition, a_normal, a_tangent, a_binormal);
#else
    passLighting(ePosition, a_normal, vec3(0.0), vec3(0.0));
#endif
    TextureCoordOut = a_texCoord;
    TextureCoordOut.y = 1.0 - TextureCoordOut.y;
    gl_Position = TN_PMatrix * ePosition;
}
)";
const char* const POSITION_NORMAL_TEXTURE_3D_VERT = kPositionNormalTexture3DVert.c_str();

// Skins first, then lights the skinned result. skinDirection uses w = 0, so a joint's translation
// moves positions but not normals: with a first row of (1, 0, 0, 5), the point (0, 1, 0) gets x =
// 5 and the direction (0, 1, 0) keeps x = 0. Tangent and binormal are skinned as well, so the
// normal map follows the bend.
const std::string kSkinPositionNormalTexture3DVert =
    std::string(kSkinningPalette) + std::string(kLitVertexDeclarations) + R"(
attribute vec3 a_position;
void main()
{
    buildPalette();
    vec4 ePosition = TN_MVMatrix * skinPosition(a_position);
#ifdef USE_NORMAL_MAPPING
    passLighting(ePosition, skinDirection(a_normal), skinDirection(a_tangent), skinDirection(a_binormal));
#else
    passLighting(ePosition, skinDirection(a_normal), vec3(0.0), vec3(0.0));
#endif
    TextureCoordOut = a_texCoord;
    TextureCoordOut.y = 1.0 - TextureCoordOut.y;
    gl_Position = TN_PMatrix * ePosition;
}
)";
const char* const SKIN_POSITION_NORMAL_TEXTURE_3D_VERT = kSkinPositionNormalTexture3DVert.c_str();

// Lit fragment stage: ambient plus each light's diffuse term.
const char* const kLitFragmentLighting = R"(
#if (MAX_DIRECTIONAL_LIGHT_NUM > 0)
uniform vec3 u_DirLightSourceColor[MAX_DIRECTIONAL_LIGHT_NUM];
uniform vec3 u_DirLightSourceDirection[MAX_DIRECTIONAL_LIGHT_NUM];
#endif
#if (MAX_POINT_LIGHT_NUM > 0)
uniform vec3 u_PointLightSourceColor[MAX_POINT_LIGHT_NUM];
uniform float u_PointLightSourceRangeInverse[MAX_POINT_LIGHT_NUM];
varying vec3 v_vertexToPointLightDirection[MAX_POINT_LIGHT_NUM];
#endif
#if (MAX_SPOT_LIGHT_NUM > 0)
uniform vec3 u_SpotLightSourceColor[MAX_SPOT_LIGHT_NUM];
uniform vec3 u_SpotLightSourceDirection[MAX_SPOT_LIGHT_NUM];
uniform float u_SpotLightSourceInnerAngleCos[MAX_SPOT_LIGHT_NUM];
uniform float u_SpotLightSourceOuterAngleCos[MAX_SPOT_LIGHT_NUM];
uniform float u_SpotLightSourceRangeInverse[MAX_SPOT_LIGHT_NUM];
varying vec3 v_vertexToSpotLightDirection[MAX_SPOT_LIGHT_NUM];
#endif
#ifdef USE_NORMAL_MAPPING
uniform sampler2D u_normalTex;
#if (MAX_DIRECTIONAL_LIGHT_NUM > 0)
varying vec3 v_dirLightDirection[MAX_DIRECTIONAL_LIGHT_NUM];
#endif
#if (MAX_SPOT_LIGHT_NUM > 0)
varying vec3 v_spotLightDirection[MAX_SPOT_LIGHT_NUM];
#endif
#else
varying vec3 v_normal;
#endif
uniform vec3 u_AmbientLightSourceColor;
uniform vec4 u_color;
varying mediump vec2 TextureCoordOut;

#define TERN_HAS_LIGHTS ((MAX_DIRECTIONAL_LIGHT_NUM > 0) || (MAX_POINT_LIGHT_NUM > 0) || (MAX_SPOT_LIGHT_NUM > 0))

vec3 computeLighting(vec3 normalVector, vec3 lightDirection, vec3 lightColor, float attenuation)
{
    return lightColor * max(dot(normalVector, lightDirection), 0.0) * attenuation;
}

vec4 lightSum()
{
#ifdef USE_NORMAL_MAPPING
    vec3 normal = normalize(2.0 * texture2D(u_normalTex, TextureCoordOut).xyz - 1.0);
#else
    vec3 normal = normalize(v_normal);
#endif
    vec4 combined = vec4(u_AmbientLightSourceColor, 1.0);
#if (MAX_DIRECTIONAL_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_DIRECTIONAL_LIGHT_NUM; ++i) {
#ifdef USE_NORMAL_MAPPING
        vec3 lightDirection = normalize(v_dirLightDirection[i] * 2.0);
#else
        vec3 lightDirection = normalize(u_DirLightSourceDirection[i] * 2.0);
#endif
        combined.xyz += computeLighting(normal, -lightDirection, u_DirLightSourceColor[i], 1.0);
    }
#endif
#if (MAX_POINT_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_POINT_LIGHT_NUM; ++i) {
        vec3 d = v_vertexToPointLightDirection[i] * u_PointLightSourceRangeInverse[i];
        float attenuation = clamp(1.0 - dot(d, d), 0.0, 1.0);
        combined.xyz += computeLighting(normal, normalize(v_vertexToPointLightDirection[i]),
                                        u_PointLightSourceColor[i], attenuation);
    }
#endif
#if (MAX_SPOT_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_SPOT_LIGHT_NUM; ++i) {
        vec3 d = v_vertexToSpotLightDirection[i] * u_SpotLightSourceRangeInverse[i];
        float attenuation = clamp(1.0 - dot(d, d), 0.0, 1.0);
        vec3 toLight = normalize(v_vertexToSpotLightDirection[i]);
#ifdef USE_NORMAL_MAPPING
        vec3 spotDirection = normalize(v_spotLightDirection[i] * 2.0);
#else
        vec3 spotDirection = normalize(u_SpotLightSourceDirection[i] * 2.0);
#endif
        float cutoff = smoothstep(u_SpotLightSourceOuterAngleCos[i], u_SpotLightSourceInnerAngleCos[i],
                                  dot(spotDirection, -toLight));
        attenuation = clamp(attenuation * cutoff, 0.0, 1.0);
        combined.xyz += computeLighting(normal, toLight, u_SpotLightSourceColor[i], attenuation);
    }
#endif
    return combined;
}
)";

// lightSum starts from ambient and adds each light. Directions point from the light to the
// surface, hence the minus: normal (0, 0, 1) and direction (0, 0, -1) give full light. Point and
// spot lights fade as 1 - (distance / range)², so half the range leaves 0.75 and the full range 0.
// A spot's edge is smooth between its cosines: outer 0.8, inner 0.9 and a dot of 0.85 give 0.5;
// the outer cosine must be the smaller. With no lights compiled in, ambient is left out too.
const std::string kColorNormal3DFrag = std::string(kLitFragmentLighting) + R"(
void main()
{
#if TERN_HAS_LIGHTS
    gl_FragColor = u_color * lightSum();
#else
    gl_FragColor = u_color;
#endif
}
)";
const char* const COLOR_NORMAL_3D_FRAG = kColorNormal3DFrag.c_str();

// lightSum has an alpha of 1, so light changes the colour while transparency comes from the texel
// and u_color alone. A normal map texel of (0.5, 0.5, 1) unpacks to (0, 0, 1), the unbent normal.
const std::string kColorNormalTexture3DFrag = std::string(kLitFragmentLighting) + R"(
void main()
{
#if TERN_HAS_LIGHTS
    gl_FragColor = texture2D(TN_Texture0, TextureCoordOut) * u_color * lightSum();
#else
    gl_FragColor = texture2D(TN_Texture0, TextureCoordOut) * u_color;
#endif
}
)";
const char* const COLOR_NORMAL_TEXTURE_3D_FRAG = kColorNormalTexture3DFrag.c_str();

// Applies the projection alone, so particle positions must already be in eye space when they are
// uploaded.
const char* const PARTICLE_3D_VERT = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
varying mediump vec2 TextureCoordOut;
varying lowp vec4 ColorOut;
void main()
{
    ColorOut = a_color;
    TextureCoordOut = a_texCoord;
    TextureCoordOut.y = 1.0 - TextureCoordOut.y;
    gl_Position = TN_PMatrix * a_position;
}
)";

// The particle's own colour and u_color, shared by the whole draw, both scale the texel; a u_color
// left at 0 hides the particles under alpha blending.
const char* const PARTICLE_TEXTURE_3D_FRAG = R"(
varying mediump vec2 TextureCoordOut;
varying lowp vec4 ColorOut;
uniform vec4 u_color;
void main()
{
    gl_FragColor = texture2D(TN_Texture0, TextureCoordOut) * ColorOut * u_color;
}
)";

const char* const PARTICLE_COLOR_3D_FRAG = R"(
varying lowp vec4 ColorOut;
uniform vec4 u_color;
void main()
{
    gl_FragColor = ColorOut * u_color;
}
)";

// Takes x and y straight as clip coordinates, so the mesh has to span -1 to 1 to fill the view. z
// and w of 1 put it at the far end; against a depth buffer cleared to 1 it passes GL_LEQUAL but
// not GL_LESS. u_cameraRot turns each corner into a viewing direction and must hold no
// translation, as the w of 1 would add it.
const char* const SKYBOX_3D_VERT = R"(
uniform mat4 u_cameraRot;
attribute vec3 a_position;
varying vec3 v_reflect;
void main()
{
    vec4 reflect = u_cameraRot * vec4(a_position, 1.0);
    v_reflect = reflect.xyz;
    gl_Position = vec4(a_position.xy, 1.0, 1.0);
}
)";

// A cube lookup uses only the direction of v_reflect, so its length needs no normalising after
// interpolation.
const char* const SKYBOX_3D_FRAG = R"(
uniform samplerCube u_Env;
uniform vec4 u_color;
varying vec3 v_reflect;
void main()
{
    gl_FragColor = textureCube(u_Env, v_reflect) * u_color;
}
)";

// The normal is passed on untransformed, so u_lightDir has to be given in the terrain's own space
// to match.
const char* const TERRAIN_3D_VERT = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec3 a_normal;
varying mediump vec2 v_texCoord;
varying vec3 v_normal;
void main()
{
    gl_Position = TN_MVPMatrix * a_position;
    v_texCoord = a_texCoord;
    v_normal = a_normal;
}
)";

// u_lightDir points from the light to the ground, hence the minus. Without an alpha map only
// u_texture0 is drawn, untiled. With one, red, green and blue weight the first three layers and 1
// - alpha the fourth: (0.5, 0.5, 0, 1) mixes layers 0 and 1 evenly and drops the rest. Each
// u_detailSize is a repeat count, so 35 tiles its layer 35 times across 0 to 1 if the texture
// wraps.
const char* const TERRAIN_3D_FRAG = R"(
precision mediump float;
uniform vec3 u_lightDir;
varying vec2 v_texCoord;
varying vec3 v_normal;
uniform int u_has_alpha;
uniform int u_has_light_map;
uniform sampler2D u_alphaMap;
uniform sampler2D u_texture0;
uniform sampler2D u_texture1;
uniform sampler2D u_texture2;
uniform sampler2D u_texture3;
uniform sampler2D u_lightMap;
uniform float u_detailSize[4];
void main()
{
    vec4 lightColor;
    if (u_has_light_map <= 0)
        lightColor = vec4(1.0, 1.0, 1.0, 1.0);
    else
        lightColor = texture2D(u_lightMap, v_texCoord);
    float lightFactor = dot(-u_lightDir, v_normal);
    if (u_has_alpha <= 0) {
        gl_FragColor = texture2D(u_texture0, v_texCoord) * lightColor * lightFactor;
    } else {
        vec4 blendFactor = texture2D(u_alphaMap, v_texCoord);
        vec4 color = vec4(0.0, 0.0, 0.0, 0.0);
        color = texture2D(u_texture0, v_texCoord * u_detailSize[0]) * blendFactor.r
              + texture2D(u_texture1, v_texCoord * u_detailSize[1]) * blendFactor.g
              + texture2D(u_texture2, v_texCoord * u_detailSize[2]) * blendFactor.b
              + texture2D(u_texture3, v_texCoord * u_detailSize[3]) * (1.0 - blendFactor.a);
        gl_FragColor = vec4(color.rgb * lightColor.rgb * lightFactor, 1.0);
    }
}
)";

} // namespace tern::shaders
