// The GLSL ES 1.00 sources of the built-in programs (no #version line).
//
//     program->initWithByteArrays(shaders::POSITION_TEXTURE_COLOR_VERT,
//                                 shaders::POSITION_TEXTURE_COLOR_FRAG);
//
// GLProgram puts the precision header and the TN_ uniform declarations in
// front of each; GLProgramCache pairs them by program key. The lit 3D stages
// expect the light-count defines (MAX_DIRECTIONAL_LIGHT_NUM, ...) in front.
#pragma once

namespace tern::shaders {

extern const char* const POSITION_TEXTURE_COLOR_VERT;        // MVP, colour, texcoord
extern const char* const POSITION_TEXTURE_COLOR_NO_MVP_VERT; // projection only, colour, texcoord
extern const char* const POSITION_TEXTURE_COLOR_FRAG;
extern const char* const POSITION_TEXTURE_COLOR_ALPHA_TEST_FRAG;
extern const char* const POSITION_COLOR_VERT; // MVP, colour
extern const char* const POSITION_COLOR_FRAG;
extern const char* const POSITION_COLOR_TEX_AS_POINTSIZE_VERT;
extern const char* const POSITION_TEXTURE_VERT; // MVP, texcoord
extern const char* const POSITION_TEXTURE_FRAG;
extern const char* const POSITION_TEXTURE_UCOLOR_FRAG;
extern const char* const POSITION_TEXTURE_A8_COLOR_FRAG;
extern const char* const POSITION_UCOLOR_VERT;
extern const char* const POSITION_COLOR_LENGTH_TEXTURE_VERT;
extern const char* const POSITION_COLOR_LENGTH_TEXTURE_FRAG;
extern const char* const LABEL_DISTANCE_FIELD_NORMAL_FRAG;
extern const char* const LABEL_DISTANCE_FIELD_GLOW_FRAG;
extern const char* const POSITION_TEXTURE_GRAY_FRAG;
extern const char* const LABEL_NORMAL_FRAG;
extern const char* const LABEL_OUTLINE_FRAG;
extern const char* const POSITION_3D_VERT;
extern const char* const COLOR_3D_FRAG;
extern const char* const COLOR_TEXTURE_3D_FRAG;
extern const char* const SKIN_POSITION_TEXTURE_3D_VERT;
extern const char* const POSITION_NORMAL_TEXTURE_3D_VERT;      // lit
extern const char* const SKIN_POSITION_NORMAL_TEXTURE_3D_VERT; // lit, skinned
extern const char* const COLOR_NORMAL_3D_FRAG;                 // lit, no texture
extern const char* const COLOR_NORMAL_TEXTURE_3D_FRAG;         // lit, texture
extern const char* const PARTICLE_3D_VERT;
extern const char* const PARTICLE_TEXTURE_3D_FRAG;
extern const char* const PARTICLE_COLOR_3D_FRAG;
extern const char* const SKYBOX_3D_VERT;
extern const char* const SKYBOX_3D_FRAG;
extern const char* const TERRAIN_3D_VERT;
extern const char* const TERRAIN_3D_FRAG;
extern const char* const CAMERA_CLEAR_VERT;
extern const char* const CAMERA_CLEAR_FRAG;
extern const char* const ETC1_AS_POSITION_TEXTURE_COLOR_FRAG;
extern const char* const ETC1_AS_POSITION_TEXTURE_GRAY_FRAG;
extern const char* const LAYER_RADIAL_GRADIENT_VERT;
extern const char* const LAYER_RADIAL_GRADIENT_FRAG;

} // namespace tern::shaders
