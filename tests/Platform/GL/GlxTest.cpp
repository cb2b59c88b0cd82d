/*
 * Checks the OpenGL layer from the lookup of extension names and the loading of the libraries up
 * to drawing and reading back pixels. The GLX tests follow one chain: a display gives a Glx, which
 * chooses a format, from which a window and a context are made, and the context is then made
 * current on the window's drawable. A Faults value makes a chosen step fail on a display that
 * otherwise works. Tests on the fixture are skipped when there is no display.
 */
#include "Platform/GL/Glx.h"
#include "Platform/GL/Extensions.h"
#include "Platform/GL/Loader.h"
#include "tests/Support/GLDisplay.h"

#include <gtest/gtest.h>
// After the test framework: Xlib's macros (None, Status, Bool) would break its headers.
#include <X11/Xlib.h>

namespace Platform::GL {
namespace {

TEST(Extensions, ANameCountsOnlyAsAWholeWord) {
    // A plain substring search would find "GLX_A" in "GLX_ABC", and also the blank and the whole
    // two-name list; the rows demand that all of these are refused.
    const struct {
        const char* list;
        const char* name;
        bool found;
    } cases[] = {
        {"GLX_A GLX_B GLX_C", "GLX_B", true},
        {"GLX_A GLX_B", "GLX_A", true},
        {"GLX_A GLX_B", "GLX_B", true},
        {"GLX_A GLX_B ", "GLX_B", true},
        {"GLX_ABC GLX_B", "GLX_A", false},     // prefix of another
        {"GLX_XA GLX_B", "GLX_A", false},      // suffix of another
        {"GLX_XA GLX_A", "GLX_A", true},       // after a longer one
        {"GLX_A GLX_B", "", false},            // empty
        {"GLX_A GLX_B", "GLX_A GLX_B", false}, // with a blank
        {"GLX_A GLX_B", " ", false},
        {"", "GLX_A", false},
    };
    for (const auto& test : cases)
        EXPECT_EQ(HasExtension(test.list, test.name), test.found)
            << '"' << test.list << "\" / \"" << test.name << '"';
}

TEST(Loader, NamesTheLibraryOrFunctionThatIsMissing) {
    std::string why;
    ASSERT_TRUE(Load(why)) << why;
    // The first load must succeed to give a function pointer that the later, failing loads can be
    // compared with.
    const auto loaded = gluNewTess;
    const struct {
        const char* gl;
        const char* glu;
        const char* why; // its beginning; empty when everything loads
    } cases[] = {
        {"libGL.so.1", "libGLU.so.1", ""},
        {"libflashwell-none.so.1", "libGLU.so.1",
         "the OpenGL library libflashwell-none.so.1 cannot be loaded: "},
        {"libGL.so.1", "libflashwell-none.so.1",
         "the OpenGL library libflashwell-none.so.1 cannot be loaded: "},
        {"libGL.so.1", "libGL.so.1", "the OpenGL library libGL.so.1 has no gluBuild2DMipmaps"},
    };
    // An empty expected text stands for success. The other texts are compared by their beginning
    // only, as what follows the colon comes from the system. In the last row the library given for
    // GLU does load, but lacks the GLU functions.
    for (const auto& test : cases) {
        // Without this, a message left by the row before could pass for this row's.
        why.clear();
        EXPECT_EQ(Load(test.gl, test.glu, why), *test.why == '\0') << test.gl << " / " << test.glu;
        EXPECT_TRUE(why.starts_with(test.why)) << why;
        // A failed load leaves the loaded functions as they were.
        EXPECT_EQ(gluNewTess, loaded);
    }
}

class GlxTest : public testing::Test {
protected:
    void SetUp() override {
        std::string reason;
        display = TestSupport::SharedGLDisplay(reason);
        // A skip in SetUp keeps the test's body from running, so the tests use the display without
        // checking it for null.
        if (!display)
            GTEST_SKIP() << reason;
    }

    // Shared between tests, so the fixture does not close it.
    Display* display = nullptr;
};

TEST_F(GlxTest, ChoosesASwapCopyFormatForWindows) {
    std::string why;
    const Format format = Glx(display, {}).ChooseFormat(true, why);
    ASSERT_TRUE(format) << why;
    EXPECT_TRUE(format.doubleBuffered);
    EXPECT_TRUE(format.swapCopy);
    EXPECT_NE(format.visualId, 0u);

    // When a copying swap is asked for and cannot be had, no format is returned, rather than one
    // that lacks it.
    Faults noCopy;
    noCopy.noSwapCopy = true;
    EXPECT_FALSE(Glx(display, noCopy).ChooseFormat(true, why));
    EXPECT_FALSE(why.empty());
}

TEST_F(GlxTest, EachFaultStopsItsStep) {
    std::string why;
    Faults faults;
    faults.noGlx = true;
    EXPECT_FALSE(Glx(display, faults).IsAvailable(why));
    EXPECT_EQ(why, "the X display has no GLX");
    EXPECT_FALSE(Glx(nullptr, {}).IsAvailable(why));
    EXPECT_EQ(why, "no X display");

    // Reset before each step, so that one fault at a time is in force.
    faults = {};
    faults.noConfig = true;
    EXPECT_FALSE(Glx(display, faults).ChooseFormat(false, why));

    faults = {};
    faults.noVisual = true;
    const Glx noVisual(display, faults);
    // A window that cannot be made does not throw; its state names the step that failed.
    EXPECT_EQ(Window(noVisual, noVisual.ChooseFormat(false, why), {0, 0, 4, 4}, false).GetState(),
              Window::State::kNoVisual);

    faults = {};
    faults.noWindow = true;
    const Glx noWindow(display, faults);
    EXPECT_EQ(Window(noWindow, noWindow.ChooseFormat(false, why), {0, 0, 4, 4}, false).GetState(),
              Window::State::kNoWindow);

    // Two failures that look alike from MakeCurrent: without a context the object itself tests
    // false, while with notCurrent it tests true and only making it current fails. MakeCurrent
    // must return false in both cases.
    for (const bool notCurrent : {false, true}) {
        faults = {};
        faults.noContext = !notCurrent;
        faults.notCurrent = notCurrent;
        const Glx glx(display, faults);
        const Format format = glx.ChooseFormat(false, why);
        Window window(glx, format, {0, 0, 4, 4}, false);
        ASSERT_EQ(window.GetState(), Window::State::kReady);
        Context context(glx, format);
        EXPECT_EQ(static_cast<bool>(context), notCurrent);
        EXPECT_FALSE(context.MakeCurrent(window.GetDrawable()));
    }
}

TEST_F(GlxTest, ReadsTheBackBufferTopDownAsArgb) {
    std::string why;
    const Glx glx(display, {});
    const Format format = glx.ChooseFormat(true, why);
    Window window(glx, format, {0, 0, 8, 6}, false);
    Context context(glx, format);
    // The GL calls below act on the current context, so this has to come first and has to succeed.
    ASSERT_TRUE(context.MakeCurrent(window.GetDrawable()));
    EXPECT_TRUE(Context::IsAnyCurrent());
    glViewport(0, 0, 8, 6);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The top row red: GL counts rows from the bottom.
    glEnable(GL_SCISSOR_TEST);
    // The scissor limits the second clear to GL's row 5, the highest of six, which must come back
    // as row 0 of the image. The blue left in GL's row 0 comes back as row 5.
    glScissor(0, 5, 8, 1);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    const auto image = ReadPixels(0, 0, 8, 6, 6);
    uint32_t pixel = 0;
    ASSERT_TRUE(image->GetPixel(3, 0, pixel));
    // The alpha is masked out, so only the colour is compared.
    EXPECT_EQ(pixel & 0xFFFFFF, 0xFF0000u);
    ASSERT_TRUE(image->GetPixel(3, 5, pixel));
    EXPECT_EQ(pixel & 0xFFFFFF, 0x0000FFu);
    // Released while the object still lives: having no current context must not depend on its
    // destruction.
    context.Release();
    EXPECT_FALSE(Context::IsAnyCurrent());
}

} // namespace
} // namespace Platform::GL
