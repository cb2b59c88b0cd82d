/*
 * Checks how CAutoClip scopes and the renderer's push and pop calls save, change and restore the
 * state of the current render context. Each fixture test starts inside an open context with an
 * empty log; it opens scopes, reads the live state through State, and compares the calls the
 * recording renderer wrote down. TakeLog hands over the calls since the last time it was called,
 * so where it stands decides which calls a test sees. The order in the log matters as much as the
 * values, since clips are given in the coordinates current at that moment. The last two tests use
 * a renderer without a context.
 */
#include "OVFramework/Renderer/Renderer.h"
#include "tests/Support/RecordingRenderer.h"
#include "tests/Support/SanitizerReports.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace OV {
namespace {

using Log = std::vector<std::string>;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using TestSupport::RecordingRenderer;

// The clip logged when the outermost clip is popped. Its size is twice the distance of its corner
// from zero, so it is centred on the origin.
const char* const kNoClip =
    "SetClipRect (-5000000136282112, -5000000136282112, 10000000272564224, 10000000272564224)";

class RenderScopes : public ::testing::Test {
protected:
    RenderScopes() : renderer(RecordingRenderer::Create()) {
        context = NewContext();
        // Scopes work on the current context, so one is started for every test, and its entry is
        // dropped so that logs begin with the test's own calls.
        renderer->RenderStart(context);
        renderer->TakeLog();
    }
    ~RenderScopes() override {
        // A failed assertion can leave a nested context open. RenderFinish takes none but the
        // current context, so they are closed from the innermost outwards.
        while (renderer->GetCurrentRenderContext())
            renderer->RenderFinish(RCPtr<LRenderContextInfo>(renderer->GetCurrentRenderContext()));
    }

    RCPtr<LRenderContextInfo> NewContext() {
        RCPtr<LRenderContextInfo> made;
        EXPECT_EQ(renderer->InitRenderContextInfo({0, 0, 100, 50}, nullptr, 0, made), S_OK);
        return made;
    }
    // This is a reference to the live state, so each call sees what the scopes have done since; a
    // test that needs the old values must copy them.
    const RenderState& State() const { return context->GetCurrentState(); }

    RCPtr<RecordingRenderer> renderer;
    RCPtr<LRenderContextInfo> context;
};

TEST_F(RenderScopes, NestedClipsTranslateAndPopTheDifferenceBeforeTheClip) {
    {
        // The frame's corner 10.5, 20.4 is rounded to 11, 20 and becomes the translation. The clip
        // is sent in the old coordinates and stored less the translation, so 12, 22 becomes 1, 2.
        CAutoClip outer(*renderer, {10.5, 20.4, 50, 30}, {12, 22, 20, 10}, nullptr);
        EXPECT_EQ(State().translation, (PointT<double>{11, 20}));
        EXPECT_EQ(State().clipRect, (RectT<double>{1, 2, 20, 10})); // in the new local coordinates
        {
            // The new clip is what frame, clip and current clip share: 5 to 15 across, and 5 to 12
            // down because the outer clip ends at 12. That is sent as 5, 5, 10, 7 and stored from
            // 0, 0.
            CAutoClip inner(*renderer, {5, 5, 10, 10}, {0, 0, 100, 100}, nullptr);
            EXPECT_EQ(State().clipRect, (RectT<double>{0, 0, 10, 7}));
            EXPECT_EQ(context->GetSavedStateCount(), 2u);
        }
        EXPECT_EQ(State().clipRect, (RectT<double>{1, 2, 20, 10}));
    }
    EXPECT_EQ(State().translation, (PointT<double>{0, 0}));
    EXPECT_EQ(context->GetSavedStateCount(), 0u);
    // A push sets the clip before it translates, and a pop translates back first, because the
    // restored clip is given in the outer coordinates.
    EXPECT_THAT(renderer->TakeLog(),
                ElementsAre("SetClipRect (12, 22, 20, 10)", "Translate (11, 20)", //
                            "SetClipRect (5, 5, 10, 7)", "Translate (5, 5)",      //
                            "Translate (-5, -5)", "SetClipRect (1, 2, 20, 10)", "SetStencil no stencil",
                            "Translate (-11, -20)", kNoClip, "SetStencil no stencil"));
}

TEST_F(RenderScopes, ClipOriginsRoundHalfAwayFromZeroAndMissedClipsAreEmpty) {
    struct Case {
        // Left unset, the case runs with no clip around it.
        std::optional<RectT<double>> outerClip;
        RectT<double> frame;
        RectT<double> clip;
        Log expected;
    };
    // The translation rounds halves away from zero, 10.5 to 11 and -0.5 to -1, while the clip's
    // corner goes down in both, to 10 and -1. A clip that misses keeps its corner and gets a zero
    // size in the direction of the miss.
    const Case cases[] = {
        {{},
         {10.5, 20.4, 50, 30},
         {10.5, 20.4, 50, 30},
         {"SetClipRect (10, 20, 50, 30)", "Translate (11, 20)"}},
        {{}, {-0.5, 0, 4, 4}, {-0.5, 0, 4, 4}, {"SetClipRect (-1, 0, 4, 4)", "Translate (-1, 0)"}},
        // Clips that miss the outer clip, to the right, below, and both.
        {{{0, 0, 10, 10}},
         {0, 0, 100, 100},
         {20, 0, 5, 10},
         {"SetClipRect (20, 0, 0, 10)", "Translate (0, 0)"}},
        {{{0, 0, 10, 10}},
         {0, 0, 100, 100},
         {0, 30, 10, 5},
         {"SetClipRect (0, 30, 10, 0)", "Translate (0, 0)"}},
        {{{0, 0, 10, 10}},
         {0, 0, 100, 100},
         {15, 15, 5, 5},
         {"SetClipRect (15, 15, 0, 0)", "Translate (0, 0)"}},
    };
    for (const Case& c : cases) {
        // Declared before the scope below, the outer clip is destroyed after it, so the states
        // come off in reverse order.
        std::optional<CAutoClip> outer;
        if (c.outerClip)
            outer.emplace(*renderer, *c.outerClip, *c.outerClip, nullptr);
        renderer->TakeLog();
        CAutoClip scope(*renderer, c.frame, c.clip, nullptr);
        // The log is read while the scope is still open, so it holds the push alone. The pops that
        // follow are dropped by the next round's TakeLog.
        EXPECT_EQ(renderer->TakeLog(), c.expected) << c.frame.x << " " << c.clip.x << " " << c.clip.y;
    }
}

TEST_F(RenderScopes, AnAbsoluteClipKeepsItsStoredClipUnshifted) {
    CAutoClip outer(*renderer, {11, 20, 50, 50}, {11, 20, 50, 50}, nullptr);
    renderer->TakeLog();
    CAutoClip::Parameters parameters;
    parameters.flavor = CAutoClip::kPushClip;
    parameters.frame = {30, 40, 10, 10};
    parameters.clip = {30.5, 40, 10, 10};
    // With relative at 0 the frame is a position from the origin, not from the outer frame:
    // getting from 11, 20 to 30, 40 takes a step of 19, 20. The clip is stored as it was sent and
    // not moved to 0, 0.
    parameters.relative = 0;
    CAutoClip inner(*renderer, parameters);
    EXPECT_THAT(renderer->TakeLog(), ElementsAre("SetClipRect (30, 40, 10, 10)", "Translate (19, 20)"));
    EXPECT_EQ(State().translation, (PointT<double>{30, 40}));
    EXPECT_EQ(State().clipRect, (RectT<double>{30, 40, 10, 10}));
}

// The first scope puts the caller's stencil itself into the state. The nested one finds a stencil
// applied and gets another object of the same size, even though it is handed the same stencil, and
// leaving it brings the first object back.
TEST_F(RenderScopes, AStencilIsCopiedOnceOneIsApplied) {
    const RCPtr<LStencil> stencil = LStencil::Create(8, 6);
    {
        CAutoClip outer(*renderer, {0, 0, 50, 50}, {0, 0, 50, 50}, stencil);
        EXPECT_EQ(State().stencil, stencil);
        EXPECT_EQ(State().stencilApplied, 1);
        {
            CAutoClip inner(*renderer, {1, 1, 10, 10}, {1, 1, 10, 10}, stencil);
            ASSERT_TRUE(State().stencil);
            EXPECT_NE(State().stencil, stencil);
            EXPECT_EQ(State().stencil->GetRect(), (RectT<int32_t>{0, 0, 8, 6}));
        }
        EXPECT_EQ(State().stencil, stencil);
        EXPECT_EQ(State().stencilApplied, 1);
    }
    EXPECT_FALSE(State().stencil);
    EXPECT_EQ(State().stencilApplied, 0);
    EXPECT_THAT(renderer->TakeLog(),
                ElementsAre("SetClipRect (0, 0, 50, 50)", "Translate (0, 0)", "SetStencil stencil 1 8 x 6", //
                            "SetClipRect (1, 1, 10, 10)", "Translate (1, 1)", "SetStencil stencil 2 8 x 6", //
                            "Translate (-1, -1)", "SetClipRect (0, 0, 50, 50)", "SetStencil stencil 1 8 x 6",
                            "Translate (0, 0)", kNoClip, "SetStencil no stencil"));
}

TEST_F(RenderScopes, TranslatingScopesAndPopsOutsideEveryScopeDoNothing) {
    // A translating push needs a state already saved in the context. Outside every scope it
    // neither saves nor moves, and the matching pop finds nothing to restore.
    CAutoClip::Parameters translate;
    translate.flavor = CAutoClip::kPushStateAndTranslate;
    translate.translation = {2.5, -2.5};
    {
        CAutoClip first(*renderer, translate);
        EXPECT_EQ(context->GetSavedStateCount(), 0u);
    }
    renderer->PopState();
    EXPECT_THAT(renderer->TakeLog(), IsEmpty());
    EXPECT_EQ(State().translation, (PointT<double>{0, 0}));

    CAutoClip outer(*renderer, {0, 0, 10, 10}, {0, 0, 10, 10}, nullptr);
    renderer->TakeLog();
    {
        CAutoClip::Parameters plain; // flavour 0
        CAutoClip state(*renderer, plain);
        CAutoClip moved(*renderer, translate);
        // One state each for the outer clip, the plain scope and the translating one.
        EXPECT_EQ(context->GetSavedStateCount(), 3u);
        // The translation 2.5, -2.5 is rounded to 3, -3, and the clip moves the opposite way in
        // local coordinates, to -3, 3, so it covers the same pixels.
        EXPECT_EQ(State().translation, (PointT<double>{3, -3}));
        EXPECT_EQ(State().clipRect, (RectT<double>{-3, 3, 10, 10}));
    }
    // The plain scope writes nothing when it opens, but its pop still sends translation, clip and
    // stencil, though none of them changed.
    EXPECT_THAT(renderer->TakeLog(),
                ElementsAre("Translate (3, -3)",                                                        //
                            "Translate (-3, 3)", "SetClipRect (0, 0, 10, 10)", "SetStencil no stencil", //
                            "Translate (0, 0)", "SetClipRect (0, 0, 10, 10)", "SetStencil no stencil"));
}

TEST_F(RenderScopes, OpacityAndTheStencilFlagComeBackWithTheState) {
    {
        // A scope made from the renderer alone saves the state, so fields written straight into it
        // are undone as well.
        CAutoClip scope(*renderer);
        context->GetCurrentState().opacity = 0.25f;
        context->GetCurrentState().stencilApplied = 1;
    }
    EXPECT_EQ(State().opacity, 1.0f);
    EXPECT_EQ(State().stencilApplied, 0);
}

TEST_F(RenderScopes, NestedContextsKeepTheirOwnStates) {
    const RCPtr<LRenderContextInfo> offscreen = NewContext();
    CAutoClip outer(*renderer, {1, 1, 10, 10}, {1, 1, 10, 10}, nullptr);
    // Starting a second context while the first is open stacks it on top, and scopes then save
    // into the new one.
    renderer->RenderStart(offscreen);
    EXPECT_EQ(renderer->GetCurrentRenderContext(), offscreen.Get());
    {
        CAutoClip inner(*renderer, {5, 5, 10, 10}, {5, 5, 10, 10}, nullptr);
        renderer->SetViewport({0, 0, 20, 20});
        EXPECT_EQ(offscreen->GetCurrentState().translation, (PointT<double>{5, 5}));
    }
    renderer->RenderFinish(offscreen);
    EXPECT_EQ(renderer->GetCurrentRenderContext(), context.Get());
    EXPECT_EQ(offscreen->GetRect(), (RectT<int32_t>{0, 0, 20, 20}));
    EXPECT_EQ(context->GetRect(), (RectT<int32_t>{0, 0, 100, 50}));
    EXPECT_EQ(State().translation, (PointT<double>{1, 1}));
    EXPECT_EQ(context->GetSavedStateCount(), 1u);
    // The inner scope's pop goes back to no clip and not to 1, 1, 10, 10, because the outer clip
    // belongs to the other context. The outer scope is still open when the log is read.
    EXPECT_THAT(renderer->TakeLog(),
                ElementsAre("SetClipRect (1, 1, 10, 10)", "Translate (1, 1)", "RenderStart context 2",
                            "SetClipRect (5, 5, 10, 10)", "Translate (5, 5)", "SetViewport (0, 0, 20, 20)",
                            "Translate (-5, -5)", kNoClip, "SetStencil no stencil",
                            "RenderFinish context 2"));
}

// Scopes left open would make every later paint look like one under way.
TEST_F(RenderScopes, ScopesLeftOpenAreClosedAtRenderFinish) {
    renderer->PushClip({10, 10, 50, 50}, {10, 10, 50, 50}, nullptr, true);
    renderer->PushClip({5, 5, 10, 10}, {5, 5, 10, 10}, LStencil::Create(2, 2), true);
    context->GetCurrentState().opacity = 0.5f;
    renderer->TakeLog();
    ::testing::internal::CaptureStderr();
    // Both pushes are undone in one step to the first saved state: the translation goes back by 10
    // + 5 = 15 at once, and the clip and stencil are set a single time.
    renderer->RenderFinish(context);
    const std::string debugOutput = TestSupport::CapturedStandardError();
    EXPECT_EQ(debugOutput,
              "OV::LRenderer::RenderFinish: 2 render state(s) left saved; the first one is restored\n");
    EXPECT_THAT(renderer->TakeLog(), ElementsAre("Translate (-15, -15)", kNoClip, "SetStencil no stencil",
                                                 "RenderFinish context 1"));
    EXPECT_EQ(context->GetSavedStateCount(), 0u);
    EXPECT_EQ(State().translation, (PointT<double>{0, 0}));
    EXPECT_EQ(State().opacity, 1.0f);
    EXPECT_EQ(State().stencilApplied, 0);

    // Balanced scopes see no change and write nothing.
    renderer->RenderStart(context);
    ::testing::internal::CaptureStderr();
    { CAutoClip scope(*renderer, {1, 1, 2, 2}, {1, 1, 2, 2}, nullptr); }
    // Drops the entries of the start and of the balanced scope, so that RenderFinish is seen to
    // add nothing but its own.
    renderer->TakeLog();
    renderer->RenderFinish(context);
    EXPECT_EQ(TestSupport::CapturedStandardError(), "");
    EXPECT_THAT(renderer->TakeLog(), ElementsAre("RenderFinish context 1"));
}

TEST_F(RenderScopes, MisuseRaisesItsTextAndChangesNothing) {
    const RCPtr<LRenderContextInfo> other = NewContext();
    CAutoClip outer(*renderer, {1, 1, 10, 10}, {1, 1, 10, 10}, nullptr);
    renderer->TakeLog();
    // A copy, because State refers to the live state and would be compared with itself.
    const RenderState before = State();
    struct Case {
        const char* text;
        std::function<void()> misuse;
    };
    const Case cases[] = {
        {"Runtime Error : Render context is NULL : OV::LRenderer::RenderStart : Renderer\\Renderer : Line "
         "231",
         [&] {
             renderer->RenderStart(nullptr);
         }},
        {"Runtime Error : Render context reentered. : OV::LRenderer::RenderStart : Renderer\\Renderer : Line "
         "237",
         [&] {
             renderer->RenderStart(context);
         }},
        {"Runtime Error : RenderFinish context does not match RenderStart context : "
         "OV::LRenderer::RenderFinish : Renderer\\Renderer : Line 250",
         [&] {
             renderer->RenderFinish(other);
         }},
        {"Runtime Error : RenderFinish context does not match RenderStart context : "
         "OV::LRenderer::RenderFinish : Renderer\\Renderer : Line 250",
         [&] {
             renderer->RenderFinish(nullptr);
         }},
        {"Runtime Error : Unknown PushClip flavor : OV::CAutoClip::CAutoClip : Renderer\\Renderer : Line 404",
         [&] {
             CAutoClip::Parameters parameters;
             parameters.flavor = 3;
             // A constructor that throws gets no destructor call, so a state pushed before the
             // throw would stay saved. The count of 1 checked below is the outer scope's alone.
             CAutoClip scope(*renderer, parameters);
         }},
    };
    for (const Case& c : cases) {
        try {
            c.misuse();
            ADD_FAILURE() << "no error: " << c.text;
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), c.text);
        }
        EXPECT_EQ(renderer->GetCurrentRenderContext(), context.Get()) << c.text;
        EXPECT_EQ(context->GetSavedStateCount(), 1u) << c.text;
        EXPECT_EQ(State().translation, before.translation) << c.text;
        EXPECT_EQ(State().clipRect, before.clipRect) << c.text;
        EXPECT_THAT(renderer->TakeLog(), IsEmpty()) << c.text;
    }

    // A context further down the stack is reentered too.
    renderer->RenderStart(other);
    // The context is open but not on top, so it can be neither started again nor finished before
    // the other one.
    EXPECT_THROW(renderer->RenderStart(context), std::runtime_error);
    EXPECT_THROW(renderer->RenderFinish(context), std::runtime_error);
    EXPECT_EQ(renderer->GetCurrentRenderContext(), other.Get());
    // The first context must be current again before the outer scope ends, since its pop acts on
    // the current context.
    renderer->RenderFinish(other);
}

TEST(Renderer, FillAndDrawRectSkipsWhatDoesNotShow) {
    const RCPtr<RecordingRenderer> renderer = RecordingRenderer::Create();
    const ColorT<float> red{1, 0, 0, 1};
    // Only the alpha is 0; the red stays and shows in the log as 0x00FF0000. The call itself is
    // logged in each case, followed by the fill and the outline as far as their colours have
    // alpha.
    const ColorT<float> clear{1, 0, 0, 0};
    renderer->FillAndDrawRect({1, 2, 3, 4}, red, clear, 1);
    renderer->FillAndDrawRect({1, 2, 3, 4}, clear, red, 2);
    renderer->FillAndDrawRect({1, 2, 3, 4}, red, red, 0.5f);
    EXPECT_THAT(renderer->TakeLog(),
                ElementsAre("FillAndDrawRect (1, 2, 3, 4) 0xFFFF0000 0x00FF0000 width 1",
                            "FillRect (1, 2, 3, 4) 0xFFFF0000 blend",
                            "FillAndDrawRect (1, 2, 3, 4) 0x00FF0000 0xFFFF0000 width 2",
                            "DrawRect (1, 2, 3, 4) 0xFFFF0000 width 2",
                            "FillAndDrawRect (1, 2, 3, 4) 0xFFFF0000 0xFFFF0000 width 0.5",
                            "FillRect (1, 2, 3, 4) 0xFFFF0000 blend",
                            "DrawRect (1, 2, 3, 4) 0xFFFF0000 width 0.5"));
}

TEST(Renderer, StateOperationsWithoutAContextDoNothing) {
    const RCPtr<RecordingRenderer> renderer = RecordingRenderer::Create();
    EXPECT_EQ(renderer->GetCurrentRenderContext(), nullptr);
    {
        // The destructor runs without a context too, so the scope's own pop is covered along with
        // the explicit calls.
        CAutoClip scope(*renderer, {1, 1, 2, 2}, {1, 1, 2, 2}, LStencil::Create(1, 1));
        renderer->PushStateAndTranslate({1, 1});
        renderer->PopState();
    }
    EXPECT_EQ(renderer->SetViewport({0, 0, 1, 1}), S_OK);
    EXPECT_EQ(renderer->GetCurrentRenderContext(), nullptr);
}

} // namespace
} // namespace OV
