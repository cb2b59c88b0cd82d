/*
 * Draws through one GL context that is made current on a window for the length of a paint and
 * released afterwards. RenderStart activates the window and loads its viewport, translation and
 * clip; the drawing calls return at once unless the context is current; RenderFinish presents the
 * result, purges old objects now and then, and takes up an interrupted outer paint again. The base
 * class keeps the stack of render contexts and their state, which the GL matrix and scissor box
 * must follow. Recorded paths, colour lists and bitmap textures stay in caches, and their GL names
 * may only be deleted while the context is current.
 */
#include "OVFramework/Renderer/OpenGL/GLRenderer.h"

#include "OVFramework/Renderer/OpenGL/GLFunctions.h"
#include "OVFramework/Renderer/OpenGL/GLGeometry.h"
#include "OVFramework/Renderer/OpenGL/GLPolygon.h"
#include "OVFramework/System/DebugOutput.h"
#include "OVFramework/Threads/MillisecondClock.h"

#include <utility>

namespace OV {

namespace {

constexpr const char* kSource = "Renderer\\OpenGL\\GLRenderer";
constexpr const char* kConstructor = "OV::LGLRenderer::LGLRenderer";

// GL can hold more than one error flag, hence the loop. The context must be current: without one
// glGetError need not come back to GL_NO_ERROR, and the loop might not end.
void ClearErrors() {
    while (glGetError() != GL_NO_ERROR) {
    }
}

void SetColor(const ColorT<float>& color) {
    glColor4f(color.r, color.g, color.b, color.a);
}

// Gives null for a null window and for one that is not a GL window.
Platform::GL::Window* AsGLWindow(LRenderContextInfo::Window window) {
    return dynamic_cast<Platform::GL::Window*>(window);
}

} // namespace

LGLRenderer::LGLRenderer(const RCPtr<LFontRenderer>& fontRenderer, LRenderContextInfo::Window window)
    : LGLRenderer(fontRenderer, window, Environment{}) {}

// Settles the pixel format and makes the context before any real window is drawn to. The
// environment's parts replace the clock, texts, message box and display; where clock or display is
// missing, the millisecond clock or the window's own display serves. m_clock must be initialised
// before m_lastPurgeTime, which calls it.
LGLRenderer::LGLRenderer(const RCPtr<LFontRenderer>& fontRenderer, LRenderContextInfo::Window window,
                         Environment environment)
    : m_fontRenderer(fontRenderer),
      m_glyphRenderer(fontRenderer
                          ? dynamic_cast<LGLGlyphRenderer*>(fontRenderer->GetDrawingProcessor().Get())
                          : nullptr),
      m_window(window), m_clock(environment.clock ? std::move(environment.clock)
                                                  : std::function<uint32_t()>(&GetMillisecondClock)),
      m_frameworkString(std::move(environment.frameworkString)),
      m_messageBox(std::move(environment.messageBox)), m_lastPurgeTime(m_clock()),
      m_glx(environment.display ? environment.display
                                : (AsGLWindow(window) ? AsGLWindow(window)->GetDisplay() : nullptr),
            environment.faults) {
    std::string why;
    Platform::GL::Format format = m_glx.ChooseFormat(false, why);
    if (!format) {
        DebugOutput::Narrow() << "OpenGL: no pixel format: " << why << std::endl;
        Fail("GL_ERROR_MESSAGE_CHOOSE_PIXEL_FORMAT", 144, kConstructor);
    }
    {
        // A hidden window of the format carries the context while the format is settled.
        Platform::GL::Window bootstrap(m_glx, format, {0, 0, 1, 1}, false);
        if (bootstrap.GetState() == Platform::GL::Window::State::kNoVisual)
            Fail("GL_ERROR_MESSAGE_SET_PIXEL_FORMAT", 161, kConstructor);
        // A window that failed for another reason than its visual raises without showing a
        // message.
        if (bootstrap.GetState() != Platform::GL::Window::State::kReady)
            Raise(ErrorKind::Runtime, {}, {kConstructor, kSource, 150});
        m_context = std::make_unique<Platform::GL::Context>(m_glx, format);
        if (!*m_context || !m_context->MakeCurrent(bootstrap.GetDrawable()))
            Fail("GL_ERROR_MESSAGE_CREATE_CONTEXT", 171, kConstructor);
        // A format that keeps the back buffer when swapping lets a paint redraw only part of a window.
        if (!(format.doubleBuffered && format.swapCopy)) {
            // Finding no such format is no failure: the first context and format stay, and Present
            // copies the drawn area instead of swapping.
            const Platform::GL::Format copying = m_glx.ChooseFormat(true, why);
            if (copying) {
                m_context->Release();
                auto context = std::make_unique<Platform::GL::Context>(m_glx, copying);
                if (!*context || !context->MakeCurrent(bootstrap.GetDrawable()))
                    Fail("GL_ERROR_MESSAGE_CREATE_CONTEXT", 171, kConstructor);
                // The first context is given up only once the second has been made current.
                m_context = std::move(context);
                format = copying;
            }
        }
        m_context->Release();
    }
    m_format = format;
    Platform::GL::Window* glWindow = AsGLWindow(window);
    // A context can only be made current on a drawable that matches its visual, so a window of
    // another one is refused here and not at the first paint. A null window skips the check.
    if (window && (!glWindow || glWindow->GetVisualId() != m_format.visualId))
        Fail("GL_ERROR_MESSAGE_SET_PIXEL_FORMAT", 247, kConstructor);
}

// The caches hold different types of object, so the action has to be generic. Purge and the
// destructor both go through here; a cache left out would keep its GL names.
template <class Action>
void LGLRenderer::ForEachCache(const Action& action) {
    for (DisplayListCache& cache : m_pathCaches)
        action(cache);
    action(m_colorListCache);
    action(m_textureCache);
}

LGLRenderer::~LGLRenderer() {
    // Lists and textures are names of this context: they are deleted while it is current, never in the
    // context another renderer has current now, which is current again afterwards.
    const auto empty = [this] {
        // One past the cache's clock is later than any lookup so far, so every entry goes.
        ForEachCache([](auto& cache) { cache.PurgeOlderThan(cache.GetClock() + 1); });
        m_context->Release();
    };
    if (m_current) {
        empty();
        return;
    }
    // Declared before the window, the keeper is destroyed after it, so the earlier context comes
    // back once the temporary window is gone.
    const Platform::GL::CurrentKeeper keeper;
    const Platform::GL::Window window(m_glx, m_format, {0, 0, 1, 1}, false);
    // Failing that, none is current, and the deletions reach no context.
    if (window.GetState() != Platform::GL::Window::State::kReady ||
        !m_context->MakeCurrent(window.GetDrawable()))
        m_context->Release();
    empty();
}

// Without a text source the message's name itself is shown, and without a message box the text
// goes to the debug output.
void LGLRenderer::ShowFailure(const char* message) {
    const auto text = [this](const char* name) {
        return m_frameworkString ? m_frameworkString(name) : WString(name);
    };
    const WString caption = text("GL_ERROR_CAPTION");
    const WString body = text(message) + text("GL_ERROR_UPDATE_DRIVER");
    if (m_messageBox)
        m_messageBox(caption, body);
    else
        DebugOutput::Narrow() << caption.ToUTF8().GetBuffer() << ": " << body.ToUTF8().GetBuffer()
                              << std::endl;
}

// Releases the context before anything is shown, so that a failed constructor does not leave it
// current. The first failures happen before a context exists, hence the null check. Callers rely
// on Raise not returning: they go on to use what has just failed.
void LGLRenderer::Fail(const char* message, int32_t line, const char* method) {
    if (m_context)
        m_context->Release();
    ShowFailure(message);
    Raise(ErrorKind::Runtime, {}, {method, kSource, line});
}

OVRESULT LGLRenderer::GetFontMetrics(const ConstRCPtr<LFont>& font, int32_t& lineHeight, int32_t& ascent,
                                     int32_t& descent) {
    return m_fontRenderer ? m_fontRenderer->GetFontMetrics(font, lineHeight, ascent, descent) : E_FAIL;
}

RectT<float> LGLRenderer::MeasureText(const WString& text, const ConstRCPtr<LFont>& font) {
    return m_fontRenderer ? m_fontRenderer->MeasureText(text, font) : RectT<float>{};
}

// Makes a window a render target. The context is made current on it for a moment, to ask for the
// driver's limits and to set the state that later paints take for granted. That state belongs to
// the context, not to the window, so it outlasts the release.
OVRESULT LGLRenderer::InitRenderContextInfo(const RectT<int32_t>& rect, LRenderContextInfo::Window window,
                                            uint32_t flags, RCPtr<LRenderContextInfo>& context) {
    // Cleared first, so that the caller holds no old target after a failure.
    context = nullptr;
    // No caller draws offscreen, and this back end keeps no texture of such a context.
    if (flags != 0)
        return E_FAIL;
    Platform::GL::Window* glWindow = AsGLWindow(window);
    if (!glWindow || glWindow->GetState() != Platform::GL::Window::State::kReady ||
        glWindow->GetVisualId() != m_format.visualId) {
        ShowFailure("GL_ERROR_MESSAGE_SET_PIXEL_FORMAT");
        Raise(ErrorKind::Runtime, {}, {"OV::LGLRenderer::InitRenderContextInfo", kSource, 334});
    }
    if (!m_context->MakeCurrent(glWindow->GetDrawable()))
        return E_FAIL;
    GLint dimensions[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, dimensions);
    SetFixedState();
    m_context->Release();
    m_current = false;
    context =
        RCPtr<LRenderContextInfo>(new LGLRenderContextInfo(rect, *glWindow, dimensions[0], dimensions[1]));
    // Made during a paint: the paint goes on where it was.
    if (LRenderContextInfo* top = GetCurrentRenderContext())
        Activate(static_cast<LGLRenderContextInfo&>(*top));
    return S_OK;
}

// Sets what the drawing calls do not set themselves. Blending must be on for smooth lines to show
// their partial coverage, and the scissor test stays on because ApplyClip only moves the box.
void LGLRenderer::SetFixedState() {
    glClearColor(0, 0, 0, 0);
    glColor4f(1, 1, 1, 1);
    glDisable(GL_LIGHTING);
    glDisable(GL_DITHER);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glShadeModel(GL_FLAT);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
    // Rows of pixels are read as tightly packed; the default of 4 would skip bytes after rows
    // whose length is not a multiple of 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glEnable(GL_ALPHA_TEST);
    // The limit is about 1/255: a fragment with alpha 0 is dropped before blending, while one with
    // 2/255 (0.0078) passes.
    glAlphaFunc(GL_GREATER, 0.003921569f);
    // Texels are multiplied by the current colour. That tints the alpha-only glyphs, and it is why
    // DrawBitmap sets white first.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_POINT_SMOOTH);
    glEnable(GL_LINE_SMOOTH);
    glDisable(GL_POLYGON_SMOOTH);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_SCISSOR_TEST);
}

// Null whenever the GL context is not current, even if a paint is under way; the drawing methods
// take that as the sign to do nothing. The cast holds because InitRenderContextInfo makes no other
// type.
LGLRenderContextInfo* LGLRenderer::Active() const {
    return m_current ? static_cast<LGLRenderContextInfo*>(GetCurrentRenderContext()) : nullptr;
}

// m_current takes the outcome, so after a failure Active gives null and drawing is skipped without
// an error.
bool LGLRenderer::Activate(LGLRenderContextInfo& context) {
    m_current = m_context->MakeCurrent(context.GetGLWindow().GetDrawable());
    // Fonts evicted while measuring left their textures for this context.
    if (m_current && m_glyphRenderer)
        m_glyphRenderer->DeleteRetiredTextures();
    return m_current;
}

// The base class keeps the rectangle even when no context is current; the GL part then waits for
// RenderStart.
OVRESULT LGLRenderer::SetViewport(const RectT<int32_t>& rect) {
    LRenderer::SetViewport(rect);
    if (!Active())
        return S_OK;
    glViewport(rect.x, rect.y, rect.width, rect.height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // y grows downwards.
    glOrtho(0, rect.width, rect.height, 0, -1, 1);
    // Translate and the matrix pushes elsewhere expect the modelview matrix to be selected.
    glMatrixMode(GL_MODELVIEW);
    return S_OK;
}

OVRESULT LGLRenderer::RenderStart(const RCPtr<LRenderContextInfo>& context) {
    // Only this back end's contexts are made (InitRenderContextInfo).
    auto* started = dynamic_cast<LGLRenderContextInfo*>(context.Get());
    // The base class must make the context the current one first, as SetViewport and ApplyClip
    // find it through Active.
    LRenderer::RenderStart(context);
    if (!started || !Activate(*started))
        return S_OK;
    SetViewport(started->GetRect());
    // Popped in RenderFinish, which gives an interrupted outer paint its matrix back.
    glPushMatrix();
    // The context draws from its own translation and clip, whatever a paint before it left.
    glLoadIdentity();
    const PointT<double>& translation = started->GetCurrentState().translation;
    glTranslatef(static_cast<float>(translation.x), static_cast<float>(translation.y), 0);
    ApplyClip();
    return S_OK;
}

// Popping the matrix and presenting come before the base class's part, because they need the
// context that it takes off the stack.
OVRESULT LGLRenderer::RenderFinish(const RCPtr<LRenderContextInfo>& context) {
    LGLRenderContextInfo* active = Active();
    const bool matches = active && context.Get() == active;
    if (matches) {
        ClearErrors();
        glPopMatrix();
        Present(*active);
    }
    // Raises for a context that is not the current one, with everything left as it was.
    LRenderer::RenderFinish(context);
    auto* outer = static_cast<LGLRenderContextInfo*>(GetCurrentRenderContext());
    if (m_current) {
        // Lists and textures can only be deleted while the context is current.
        if (!outer && m_clock() - m_lastPurgeTime > kPurgeInterval) {
            Purge();
            m_lastPurgeTime = m_clock();
        }
        ClearErrors();
        m_context->Release();
        m_current = false;
    }
    if (outer && Activate(*outer)) {
        // Viewport and scissor box are still those of the inner paint and must be set anew; the
        // matrix already came back with glPopMatrix.
        SetViewport(outer->GetRect());
        ApplyClip();
    }
    return S_OK;
}

// Brings the drawn back buffer to the screen in the first way that fits: a flush for a single
// buffer, a swap where the format keeps the back buffer, else a copy of the viewport's area. A
// swap in the last case would leave the back buffer undefined, and a later partial repaint would
// build on it.
void LGLRenderer::Present(LGLRenderContextInfo& context) {
    Platform::GL::Window& window = context.GetGLWindow();
    const RectT<int32_t>& viewport = context.GetRect();
    if (!m_format.doubleBuffered) {
        glFlush();
        return;
    }
    if (m_format.swapCopy) {
        window.SwapBuffers();
        return;
    }
    glFlush();
    if (window.CopySubBuffer(viewport.x, viewport.y, viewport.width, viewport.height))
        return;
    // The back buffer copied to the front, past every test a fragment could fail.
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_ENABLE_BIT | GL_PIXEL_MODE_BIT | GL_CURRENT_BIT);
    glReadBuffer(GL_BACK);
    glDrawBuffer(GL_FRONT);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_ALPHA_TEST);
    // An enabled logic operation takes the place of blending, so the copied pixels replace the
    // front buffer's whatever their alpha.
    glEnable(GL_COLOR_LOGIC_OP);
    glLogicOp(GL_COPY);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, viewport.width, 0, viewport.height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // Under this projection the point is the viewport's lower left corner. It lies on the edge of
    // the clip volume and so is still valid; with an invalid raster position glCopyPixels would
    // draw nothing.
    glRasterPos2i(0, 0);
    glCopyPixels(0, 0, viewport.width, viewport.height, GL_COLOR);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
    glFlush();
}

void LGLRenderer::Purge() {
    // Entries not looked up since the last purge lose their objects.
    ForEachCache([](auto& cache) {
        cache.PurgeOlderThan(cache.GetPurgeMark() + 1);
        // Moving the mark starts a new period: an entry has to be looked up between two purges to
        // outlive the second. Users of the caches test for an empty entry and build the object
        // again.
        cache.SetPurgeMark(cache.GetClock());
    });
}

// The box is worked out afresh from the state the base class keeps, so this can be called after
// any change to clip or viewport.
void LGLRenderer::ApplyClip() {
    LGLRenderContextInfo* context = Active();
    if (!context)
        return;
    const RenderState& state = context->GetCurrentState();
    const RectT<int32_t> box =
        ScissorBox(state.clipRect, state.translation, context->GetRect().width, context->GetRect().height);
    glScissor(box.x, box.y, box.width, box.height);
}

void LGLRenderer::SetClipRect(const RectT<double>& rect) {
    LRenderer::SetClipRect(rect);
    ApplyClip();
}

// The base class adds up the translation even when no context is current; RenderStart then loads
// the sum. While one is current the matrix must take the same step, or the scissor box and the
// drawing would part.
void LGLRenderer::Translate(const PointT<double>& delta) {
    LRenderer::Translate(delta);
    if (Active() && (delta.x != 0 || delta.y != 0))
        glTranslatef(static_cast<float>(delta.x), static_cast<float>(delta.y), 0);
}

void LGLRenderer::DrawText(const WString& text, const ConstRCPtr<LFont>& font,
                           const PointT<int32_t>& position, const ColorT<float>& color) {
    if (!Active() || !m_fontRenderer || !m_fontRenderer->GetDrawingProcessor() || text.IsEmpty())
        return;
    SetColor(color);
    // The text is drawn from the origin, so the position goes into the translation and is taken
    // out again below. Using Translate both times keeps the base class's state and the matrix
    // equal.
    Translate({static_cast<double>(position.x), static_cast<double>(position.y)});
    m_fontRenderer->RenderString(text, font, *m_fontRenderer->GetDrawingProcessor(), 0, 0,
                                 LGlyphProcessor::kDrawing);
    Translate({-static_cast<double>(position.x), -static_cast<double>(position.y)});
}

// The width is that of the line in pixels, not of the rectangle. The fifth vertex repeats the
// first to close the outline.
void LGLRenderer::DrawRect(const RectT<int32_t>& rect, const ColorT<float>& color, float width) {
    if (!Active())
        return;
    RectT<double> snapped = rect.ToDouble();
    snapped.SnapToPixels();
    glLineWidth(width);
    SetColor(color);
    glDisable(GL_TEXTURE_2D);
    const auto left = static_cast<float>(snapped.x), top = static_cast<float>(snapped.y);
    const auto right = static_cast<float>(snapped.x + snapped.width);
    const auto bottom = static_cast<float>(snapped.y + snapped.height);
    glBegin(GL_LINE_STRIP);
    glVertex2f(left, top);
    glVertex2f(right, top);
    glVertex2f(right, bottom);
    glVertex2f(left, bottom);
    glVertex2f(left, top);
    glEnd();
}

// With blend the rectangle is drawn like any other shape, under the matrix and the clip. Without
// it the pixels take the colour and alpha as given.
void LGLRenderer::FillRect(const RectT<int32_t>& rect, const ColorT<float>& color, bool blend) {
    LGLRenderContextInfo* context = Active();
    if (!context)
        return;
    if (blend) {
        RectT<double> snapped = rect.ToDouble();
        snapped.SnapToPixels();
        SetColor(color);
        glDisable(GL_TEXTURE_2D);
        glRectd(snapped.x, snapped.y, snapped.x + snapped.width, snapped.y + snapped.height);
        return;
    }
    // Replaces the pixels: the rectangle is cleared to the colour, past the clip; then the clip and the
    // clear colour are as they were.
    const RenderState& state = context->GetCurrentState();
    const RectT<double> area = rect.ToDouble();
    // glClear ignores the matrix but obeys the scissor box, so the translation is worked in by
    // hand. A rectangle at (10, 20) of 100 x 50, moved by (5, 5) in a viewport 600 high, gives x =
    // 15 and y = 600 - 75 = 525.
    const RectT<int32_t> box =
        ScissorBox(area, state.translation, context->GetRect().width, context->GetRect().height);
    glScissor(box.x, box.y, box.width, box.height);
    glClearColor(color.r, color.g, color.b, color.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearColor(0, 0, 0, 0);
    ApplyClip();
}

void LGLRenderer::DrawLine(const PointT<float>& from, const PointT<float>& to, const ColorT<float>& color,
                           float width) {
    if (!Active())
        return;
    glLineWidth(width);
    SetColor(color);
    glDisable(GL_TEXTURE_2D);
    glBegin(GL_LINES);
    glVertex2f(from.x, from.y);
    glVertex2f(to.x, to.y);
    glEnd();
}

// Replays the key's display list, or records the emitted drawing into a new one; without keep the drawing is
// emitted directly and nothing is kept.
template <class Emit>
void LGLRenderer::DrawRecorded(DisplayListCache& cache, uintptr_t key, bool keep, const Emit& emit) {
    if (!keep) {
        // A list recorded earlier under this key would no longer match, so it is dropped.
        cache.PurgeEntry(key);
        emit();
        return;
    }
    // The reference points into the cache and is assigned at the end, so emit must not touch the
    // cache meanwhile.
    ConstRCPtr<LGLDisplayList>& entry = cache.Lookup(key, false);
    if (entry && entry->Call(0, 1) == S_OK)
        return;
    RCPtr<LGLDisplayList> list(new LGLDisplayList(1));
    // Without a list the drawing still appears, and the next call tries to record again.
    if (list->Begin(0) != S_OK) {
        entry = nullptr;
        emit();
        return;
    }
    emit();
    glEndList();
    // The first drawing goes through the new list as well, so that it looks the same as each
    // replay.
    list->Call(0, 1);
    entry = std::move(list);
}

// Draws one polyline in one of four ways, each with its own cache of display lists. Matrix, colour
// and line width are set outside the list, so one recording serves any colour, offset and scale.
void LGLRenderer::DrawPath(PathCache kind, PolylineT<float>& polyline, const ColorT<float>& color,
                           const PointT<float>& offset, const PointT<float>& scale, bool keep) {
    if (!Active())
        return;
    const uintptr_t key = polyline.GetHandle();
    // What any operation recorded of a changed polyline is stale, not only this operation's list.
    if (keep && polyline.changed) {
        polyline.changed = 0;
        for (DisplayListCache& cache : m_pathCaches)
            cache.PurgeEntry(key);
    }
    // The filled and the outlined polygon are drawn from the same points: neither keeps the other's.
    if (!keep && (kind == PathCache::kFilledPolygons || kind == PathCache::kPolygonOutlines))
        GetPathCache(kind == PathCache::kFilledPolygons ? PathCache::kPolygonOutlines
                                                        : PathCache::kFilledPolygons)
            .PurgeEntry(key);
    glPushMatrix();
    glTranslatef(offset.x, offset.y, 0);
    glScalef(scale.x, scale.y, 1);
    SetColor(color);
    // GL measures line width in pixels, so the scale does not thicken the line.
    glLineWidth(polyline.lineWidth);
    glDisable(GL_TEXTURE_2D);
    DrawRecorded(GetPathCache(kind), key, keep, [&] {
        const uint32_t count = polyline.GetCount();
        switch (kind) {
        case PathCache::kLineSegments:
        case PathCache::kPolylines:
            // With no points there is no first one whose address could be taken.
            if (count == 0)
                break;
            glEnableClientState(GL_VERTEX_ARRAY);
            glVertexPointer(2, GL_FLOAT, sizeof(PointT<float>), &polyline.GetPoint(0));
            // While a list is being recorded the points are read now and copied into it, so the
            // polyline's memory is not needed for a replay. GL_LINES takes the points in pairs:
            // five points give two lines, and the last is ignored.
            glDrawArrays(kind == PathCache::kLineSegments ? GL_LINES : GL_LINE_STRIP, 0,
                         static_cast<GLsizei>(count));
            glDisableClientState(GL_VERTEX_ARRAY);
            break;
        case PathCache::kPolygonOutlines:
            glBegin(GL_LINE_LOOP);
            for (uint32_t index = 0; index < count; ++index)
                glVertex2f(polyline.GetPoint(index).x, polyline.GetPoint(index).y);
            glEnd();
            break;
        case PathCache::kFilledPolygons: {
            std::string error;
            // A refusal is only reported. The list is kept with whatever was emitted, so a replay
            // does not report it again.
            if (!CGLPolygon().Fill(polyline, error))
                DebugOutput::Narrow() << "OpenGL: a polygon was not filled: " << error << std::endl;
            break;
        }
        }
    });
    glPopMatrix();
}

void LGLRenderer::DrawLineSegments(PolylineT<float>& polyline, const ColorT<float>& color,
                                   const PointT<float>& offset, const PointT<float>& scale, bool keep) {
    DrawPath(PathCache::kLineSegments, polyline, color, offset, scale, keep);
}

void LGLRenderer::DrawPolyline(PolylineT<float>& polyline, const ColorT<float>& color,
                               const PointT<float>& offset, const PointT<float>& scale, bool keep) {
    DrawPath(PathCache::kPolylines, polyline, color, offset, scale, keep);
}

void LGLRenderer::DrawPolygon(PolylineT<float>& polyline, const ColorT<float>& color,
                              const PointT<float>& offset, const PointT<float>& scale, bool keep) {
    DrawPath(PathCache::kPolygonOutlines, polyline, color, offset, scale, keep);
}

void LGLRenderer::FillPolygon(PolylineT<float>& polyline, const ColorT<float>& color,
                              const PointT<float>& offset, const PointT<float>& scale, bool keep) {
    DrawPath(PathCache::kFilledPolygons, polyline, color, offset, scale, keep);
}

// Unlike a path's, this list holds the colours and the scaled coordinates, so a change to either
// must set the changed mark before a kept drawing. Only the offset stays outside.
void LGLRenderer::DrawColorRectList(ColorRectListT<float>& list, const PointT<double>& offset, bool keep) {
    if (!Active())
        return;
    const uintptr_t key = list.GetHandle();
    if (keep && list.changed) {
        list.changed = 0;
        m_colorListCache.PurgeEntry(key);
    }
    glPushMatrix();
    glTranslated(offset.x, offset.y, 0);
    DrawRecorded(m_colorListCache, key, keep, [&] {
        // Runs from the last rectangle to the first, so where they overlap the first lies on top.
        for (uint32_t index = list.GetCount(); index-- > 0;) {
            const RectT<float>& rect = list.GetRect(index);
            // Must be the blending way: the other one would record a scissor box worked out from
            // the present translation, and a replay elsewhere would clear the wrong place.
            FillRect({RoundToLong(rect.x * list.xScale), RoundToLong(rect.y * list.yScale),
                      RoundToLong(rect.width * list.xScale), RoundToLong(rect.height * list.yScale)},
                     list.GetColor(index), true);
        }
    });
    glPopMatrix();
}

// Arguments are checked before the context, so a bad call raises outside a paint too. When bitmap
// and destination have the same size the resize type is not looked at, and even an invalid one
// passes.
void LGLRenderer::DrawBitmap(const ConstRCPtr<LBitmap>& bitmap, const RectT<int32_t>& destination,
                             int32_t resizeType) {
    // An empty bitmap would tile for ever.
    if (!bitmap || !bitmap->GetSourceImage() || bitmap->GetWidth() <= 0 || bitmap->GetHeight() <= 0)
        ThrowIfFailed(E_INVALIDARG, {"OV::LGLRenderer::DrawBitmap", kSource, 1102});
    const int32_t width = bitmap->GetWidth(), height = bitmap->GetHeight();
    const int32_t type = width == destination.width && height == destination.height ? 0 : resizeType;
    if (type < 0 || type > 2)
        Raise(ErrorKind::Logic, {"Invalid ResizeType passed to DrawBitmap!"},
              {"OV::LGLRenderer::DrawBitmap", kSource, 1152});
    if (!Active())
        return;
    ConstRCPtr<LGLTexture>& entry = m_textureCache.Lookup(LBitmap::GetHandle(bitmap), false);
    // A texture made from older contents of the bitmap is replaced here, where the context is
    // current and the old name can be deleted.
    if (!entry || !entry->IsCurrentFor(*bitmap))
        entry = ConstRCPtr<LGLTexture>(new LGLTexture(bitmap));
    const LGLTexture& texture = *entry;
    glColor4f(1, 1, 1, 1);
    const RectT<float> source = bitmap->GetRect().ToRectFloat();
    switch (type) {
    case 0:
        // Type 0 stretches the whole bitmap over the destination.
        texture.Draw(source, destination.ToRectFloat());
        break;
    case 1:
        // Edge tiles are cut, not squeezed, because the source part has the quad's size. A 64 x 64
        // bitmap in 100 x 70 gives four quads, with widths 64 and 36 and heights 64 and 6.
        for (const RectT<int32_t>& quad : TileQuads(width, height, destination))
            texture.Draw(
                {source.x, source.y, static_cast<float>(quad.width), static_cast<float>(quad.height)},
                quad.ToRectFloat());
        break;
    default: {
        // The bitmap keeps its own size: one 50 wide in a destination 101 wide starts 25 pixels
        // in. A larger one reaches past the destination, where only the clip cuts it.
        const PointT<int32_t> origin = CentreOrigin(width, height, destination);
        texture.Draw(source, RectT<int32_t>{origin.x, origin.y, width, height}.ToRectFloat());
        break;
    }
    }
}

// InitRenderContextInfo refuses offscreen targets, so there is none whose contents could be drawn
// or scrolled; both calls answer with an error and draw nothing.
OVRESULT LGLRenderer::DrawRenderContext(const RCPtr<LRenderContextInfo>&, const PointT<int32_t>&,
                                        const RectT<int32_t>&) {
    return E_INVALIDARG;
}

OVRESULT LGLRenderer::ScrollRenderContext(const RCPtr<LRenderContextInfo>&, const PointT<int32_t>&) {
    return E_INVALIDARG;
}

} // namespace OV
