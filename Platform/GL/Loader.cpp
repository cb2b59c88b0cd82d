/*
 * Defines the GL, GLU and GLX function pointers and fills them from libraries opened at run time.
 * The same macro list defines the pointers, names their symbols and assigns them, so a new entry
 * there needs no change here. Addresses are collected first and assigned only after every lookup
 * has worked, so a failed load leaves the pointers as they were.
 */
#include "Platform/GL/Loader.h"

#include <GL/glx.h>
#include <dlfcn.h>

#include <array>
#include <memory>
#include <string_view>

namespace Platform::GL {

#define PLATFORM_GL_DEFINE(name) decltype(&::name) name = nullptr;
PLATFORM_GL_FUNCTIONS(PLATFORM_GL_DEFINE, PLATFORM_GL_DEFINE)
#undef PLATFORM_GL_DEFINE

namespace {

#define PLATFORM_GL_NAME(name) #name,
constexpr std::array kNames{PLATFORM_GL_FUNCTIONS(PLATFORM_GL_NAME, PLATFORM_GL_NAME)};
#undef PLATFORM_GL_NAME

struct Closer {
    void operator()(void* library) const { dlclose(library); }
};
using Library = std::unique_ptr<void, Closer>;

Library Open(const char* name, std::string& why) {
    Library library(dlopen(name, RTLD_NOW | RTLD_LOCAL));
    if (!library)
        why = std::string("the OpenGL library ") + name + " cannot be loaded: " + dlerror();
    return library;
}

} // namespace

bool Load(const char* glLibrary, const char* gluLibrary, std::string& why) {
    Library gl = Open(glLibrary, why);
    if (!gl)
        return false;
    // From here on, an early return closes whatever was opened, through Library's deleter.
    Library glu = Open(gluLibrary, why);
    if (!glu)
        return false;
    std::array<void*, kNames.size()> addresses{};
    for (size_t index = 0; index < kNames.size(); ++index) {
        const bool fromGlu = std::string_view(kNames[index]).starts_with("glu");
        addresses[index] = dlsym(fromGlu ? glu.get() : gl.get(), kNames[index]);
        if (!addresses[index]) {
            why = std::string("the OpenGL library ") + (fromGlu ? gluLibrary : glLibrary) + " has no " +
                  kNames[index];
            return false;
        }
    }
    // Walks the list in the order that built kNames; that shared order is what pairs each address
    // with its pointer.
    size_t next = 0;
#define PLATFORM_GL_SET(name) name = reinterpret_cast<decltype(name)>(addresses[next++]);
    PLATFORM_GL_FUNCTIONS(PLATFORM_GL_SET, PLATFORM_GL_SET)
#undef PLATFORM_GL_SET
    // The functions stay loaded for the program's life.
    static_cast<void>(gl.release());
    static_cast<void>(glu.release());
    return true;
}

bool Load(std::string& why) {
    // Tried once: a library that is missing stays missing.
    static const std::string failure = [] {
        std::string failure;
        Load("libGL.so.1", "libGLU.so.1", failure);
        return failure;
    }();
    // An empty text stands for success, and why is then left untouched.
    if (!failure.empty())
        why = failure;
    return failure.empty();
}

} // namespace Platform::GL
