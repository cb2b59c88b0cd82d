#pragma once

#include "Platform/GL/Loader.h"

namespace OV {

// The loaded GL and GLU functions under their own names, so that the back end's calls read as plain GL.
#define OV_GL_USING(name) using Platform::GL::name;
PLATFORM_GL_FUNCTIONS(OV_GL_USING, PLATFORM_GL_SKIP)
#undef OV_GL_USING

} // namespace OV
