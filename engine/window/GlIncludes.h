#pragma once

// The one place where the desktop's OpenGL and the browser's WebGL 2 differ for the window view:
// the headers, and the line every shader starts with. The shaders themselves are one source for
// both (GLSL 3.30 core and GLSL ES 3.00 share what they use); ShaderProgram puts this line first.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
inline constexpr const char* kGlslHeader =
    "#version 300 es\n"
    "precision highp float;\nprecision highp int;\nprecision highp sampler2D;\nprecision highp sampler2DShadow;\n";
#else
// GLEW must come before any other OpenGL header; every GL user in the window view includes this.
#include <GL/glew.h>
inline constexpr const char* kGlslHeader = "#version 330 core\n";
#endif
