#pragma once

// For the functions' types and the constants only: the libraries are loaded at run time (Load), never linked,
// so that a program that draws without OpenGL starts without mapping them.
#include <GL/gl.h>
#include <GL/glu.h>

#include <string>

// Every GL, GLU and GLX function the project calls, the GLX ones apart: their types need GLX's header, which
// only this folder's sources include. GLU's names start with "glu"; the others are libGL's.
// clang-format off
#define PLATFORM_GL_FUNCTIONS(GL, GLX)                                                                      \
    GL(glAlphaFunc) GL(glBegin) GL(glBindTexture) GL(glBlendFunc) GL(glCallList) GL(glClear)                \
    GL(glClearColor) GL(glColor4f) GL(glCopyPixels) GL(glDeleteLists) GL(glDeleteTextures) GL(glDisable)    \
    GL(glDisableClientState) GL(glDrawArrays) GL(glDrawBuffer) GL(glEnable) GL(glEnableClientState)         \
    GL(glEnd) GL(glEndList) GL(glFlush) GL(glGenLists) GL(glGenTextures) GL(glGetError) GL(glGetIntegerv)   \
    GL(glGetTexLevelParameteriv) GL(glHint) GL(glIsList) GL(glIsTexture) GL(glLineWidth)                    \
    GL(glLoadIdentity) GL(glLogicOp) GL(glMatrixMode) GL(glNewList) GL(glOrtho) GL(glPixelStorei)           \
    GL(glPopAttrib) GL(glPopMatrix) GL(glPushAttrib) GL(glPushMatrix) GL(glRasterPos2i) GL(glReadBuffer)    \
    GL(glReadPixels) GL(glRectd) GL(glScalef) GL(glScissor) GL(glShadeModel) GL(glTexCoord2f)               \
    GL(glTexEnvi) GL(glTexImage2D) GL(glTexParameteri) GL(glTexSubImage2D) GL(glTranslated)                 \
    GL(glTranslatef) GL(glVertex2f) GL(glVertex3dv) GL(glVertexPointer) GL(glViewport)                      \
    GL(gluBuild2DMipmaps) GL(gluErrorString) GL(gluNewTess) GL(gluScaleImage) GL(gluTessBeginContour)       \
    GL(gluTessBeginPolygon) GL(gluTessCallback) GL(gluTessEndContour) GL(gluTessEndPolygon)                 \
    GL(gluTessNormal) GL(gluTessProperty) GL(gluTessVertex) GLX(glXChooseFBConfig)                          \
    GLX(glXCreateNewContext) GLX(glXDestroyContext) GLX(glXGetCurrentContext) GLX(glXGetCurrentDisplay)     \
    GLX(glXGetCurrentDrawable) GLX(glXGetCurrentReadDrawable) GLX(glXGetFBConfigAttrib)                     \
    GLX(glXGetProcAddressARB) GLX(glXGetVisualFromFBConfig) GLX(glXMakeContextCurrent) GLX(glXMakeCurrent)  \
    GLX(glXQueryExtension) GLX(glXQueryExtensionsString) GLX(glXSwapBuffers)
// clang-format on

// The loaded function of that name, a pointer of the library function's type. Being an object, not a
// function, it hides the library's own name from unqualified calls in its namespace (no argument-dependent
// lookup).
#define PLATFORM_GL_DECLARE(name) extern decltype(&::name) name;
#define PLATFORM_GL_SKIP(name)

namespace Platform::GL {

PLATFORM_GL_FUNCTIONS(PLATFORM_GL_DECLARE, PLATFORM_GL_SKIP)

// Loads libGL and libGLU on the first call and every function of the list; false, and why (naming the library
// or the function), when one is missing. Null until then.
bool Load(std::string& why);
// Loads the given library files and, only when all are there, sets the functions to theirs.
bool Load(const char* glLibrary, const char* gluLibrary, std::string& why);

} // namespace Platform::GL
