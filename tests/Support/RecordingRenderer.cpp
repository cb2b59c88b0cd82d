/*
 * Turns rendering calls into lines of text that a test can compare. The calls that change shared
 * state, such as SetViewport or Translate, run the base class first and then write their line,
 * while most drawing calls only write. Arguments pass through the small text helpers, and objects
 * without a stable name are shown by number, so the same sequence of calls gives the same lines on
 * every run. The log grows until TakeLog empties it.
 */
#include "tests/Support/RecordingRenderer.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <utility>

namespace TestSupport {

using namespace OV;

namespace {

// Without a precision argument to_chars gives the shortest text that reads back as the same value:
// 0.1f becomes "0.1" and 7.0 becomes "7". The longest double needs 24 characters, so the buffer is
// large enough. No terminator is written, which is why the string is built from the range up to
// result.ptr.
template <class T>
std::string NumberText(T value) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// Appended, not added: g++ 12 warns falsely (-Wrestrict) on a literal plus a temporary string.
template <class T>
std::string Text(const RectT<T>& rect) {
    return std::string("(")
        .append(NumberText(rect.x))
        .append(", ")
        .append(NumberText(rect.y))
        .append(", ")
        .append(NumberText(rect.width))
        .append(", ")
        .append(NumberText(rect.height))
        .append(")");
}

template <class T>
std::string Text(const PointT<T>& point) {
    return std::string("(").append(NumberText(point.x)).append(", ").append(NumberText(point.y)).append(")");
}

// The text takes ten characters and a terminator. Zero padding keeps the width fixed, so a colour
// with alpha 0 still shows eight digits.
std::string Text(const ColorT<float>& color) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", color.ToARGB());
    return text;
}

std::string KeepText(bool keep) {
    return keep ? "keep" : "drop";
}

} // namespace

// A fixed size keeps results independent of the machine's graphics limits.
void RecordingRenderContext::GetMaxSurfaceSize(int32_t& width, int32_t& height) const {
    width = 4096;
    height = 4096;
}

std::vector<std::string> RecordingRenderer::TakeLog() {
    // Moves the lines out and leaves an empty log, so a test can check one step at a time. The
    // numbering of contexts, stencils and bitmaps carries on across calls.
    return std::exchange(m_log, {});
}

std::string RecordingRenderer::ContextText(const LRenderContextInfo* context) {
    if (!context)
        return "no context";
    // The number comes from the context itself, so it tells the order of creation even if contexts
    // are first used in another order. A context of another class has no number and gets a fixed
    // text.
    const auto* recording = dynamic_cast<const RecordingRenderContext*>(context);
    return recording ? "context " + std::to_string(recording->GetNumber()) : "foreign context";
}

std::string RecordingRenderer::SeenText(const char* kind, std::vector<const void*>& seen,
                                        const void* object) {
    if (!object)
        return std::string("no ") + kind;
    // Objects are told apart by address and numbered by their place in the list: A, B, A give 1,
    // 2, 1. Only the address is held, not a reference, so a number stands for one object only
    // while that object lives.
    auto found = std::find(seen.begin(), seen.end(), object);
    // The iterator has to be taken from insert, since growing the vector invalidates the old one.
    if (found == seen.end())
        found = seen.insert(seen.end(), object);
    return std::string(kind).append(" ").append(std::to_string(found - seen.begin() + 1));
}

OVRESULT RecordingRenderer::GetFontMetrics(const ConstRCPtr<LFont>&, int32_t& lineHeight, int32_t& ascent,
                                           int32_t& descent) {
    // The ascent is negative because it is measured upwards from the baseline, so the line height
    // is 10 + 3 = 13. MeasureText uses the same numbers and must be changed together with these.
    lineHeight = 13;
    ascent = -10;
    descent = 3;
    return S_OK;
}

RectT<float> RecordingRenderer::MeasureText(const WString& text, const ConstRCPtr<LFont>&) {
    if (text.IsEmpty())
        return {};
    // The top lies at the ascent, relative to the baseline. Three characters give (0, -10, 21,
    // 13), whatever the font.
    return {0, -10, 7.0f * static_cast<float>(text.GetLength()), 13};
}

OVRESULT RecordingRenderer::InitRenderContextInfo(const RectT<int32_t>& rect,
                                                  LRenderContextInfo::Window window, uint32_t flags,
                                                  RCPtr<LRenderContextInfo>& context) {
    // Incremented before use, so the first context is number 1.
    context = RCPtr<LRenderContextInfo>(new RecordingRenderContext(rect, window, flags, ++m_contexts));
    return S_OK;
}

OVRESULT RecordingRenderer::SetViewport(const RectT<int32_t>& rect) {
    // The result is passed on unchanged, and a failure code does not suppress the line; only an
    // exception from the base call does. The other calls that return a base result work the same
    // way.
    const OVRESULT result = LRenderer::SetViewport(rect);
    Write("SetViewport " + Text(rect));
    return result;
}

OVRESULT RecordingRenderer::SetStencil(const RCPtr<LStencil>& stencil) {
    const OVRESULT result = LRenderer::SetStencil(stencil);
    // A null stencil, which has no size to show, writes "SetStencil no stencil"; the first real
    // one of 20 by 10 writes "SetStencil stencil 1 20 x 10".
    std::string line = "SetStencil " + SeenText("stencil", m_stencils, stencil.Get());
    if (stencil)
        line.append(" ")
            .append(std::to_string(stencil->GetWidth()))
            .append(" x ")
            .append(std::to_string(stencil->GetHeight()));
    Write(line);
    return result;
}

OVRESULT RecordingRenderer::RenderStart(const RCPtr<LRenderContextInfo>& context) {
    const OVRESULT result = LRenderer::RenderStart(context);
    Write("RenderStart " + ContextText(context.Get()));
    return result;
}

OVRESULT RecordingRenderer::RenderFinish(const RCPtr<LRenderContextInfo>& context) {
    const OVRESULT result = LRenderer::RenderFinish(context);
    Write("RenderFinish " + ContextText(context.Get()));
    return result;
}

void RecordingRenderer::SetClipRect(const RectT<double>& rect) {
    LRenderer::SetClipRect(rect);
    Write("SetClipRect " + Text(rect));
}

void RecordingRenderer::Translate(const PointT<double>& delta) {
    LRenderer::Translate(delta);
    Write("Translate " + Text(delta));
}

void RecordingRenderer::DrawText(const WString& text, const ConstRCPtr<LFont>& font,
                                 const PointT<int32_t>& position, const ColorT<float>& color) {
    Write("DrawText \"" + std::string(UTF8String(text).GetBuffer()) + "\" font " +
          std::to_string(LFont::GetUniqueID(font)) + " at " + Text(position) + " " + Text(color));
}

void RecordingRenderer::DrawRect(const RectT<int32_t>& rect, const ColorT<float>& color, float width) {
    Write("DrawRect " + Text(rect) + " " + Text(color) + " width " + NumberText(width));
}

void RecordingRenderer::FillRect(const RectT<int32_t>& rect, const ColorT<float>& color, bool blend) {
    Write("FillRect " + Text(rect) + " " + Text(color) + (blend ? " blend" : " replace"));
}

void RecordingRenderer::FillAndDrawRect(const RectT<int32_t>& rect, const ColorT<float>& fillColor,
                                        const ColorT<float>& outlineColor, float width) {
    // Written before the base call, unlike in the state-changing calls, because the base call
    // comes back through FillRect and DrawRect here, and their lines should follow this one.
    Write("FillAndDrawRect " + Text(rect) + " " + Text(fillColor) + " " + Text(outlineColor) + " width " +
          NumberText(width));
    LRenderer::FillAndDrawRect(rect, fillColor, outlineColor, width);
}

void RecordingRenderer::DrawColorRectList(ColorRectListT<float>& list, const PointT<double>& offset,
                                          bool keep) {
    std::string line = "DrawColorRectList [";
    // The separator goes before each entry but the first, so an empty list gives "[]".
    for (uint32_t i = 0; i < list.GetCount(); ++i)
        line.append(i ? ", " : "").append(Text(list.GetRect(i))).append(" ").append(Text(list.GetColor(i)));
    line += "] scale " + Text(PointT<float>{list.xScale, list.yScale}) + " offset " + Text(offset) + " " +
            KeepText(keep);
    Write(line);
}

void RecordingRenderer::DrawLine(const PointT<float>& from, const PointT<float>& to,
                                 const ColorT<float>& color, float width) {
    Write("DrawLine " + Text(from) + " " + Text(to) + " " + Text(color) + " width " + NumberText(width));
}

// Shared by the four path calls so that their lines differ only in the leading name. The line
// width comes from the polyline, not from an argument. Two points can give "DrawPolyline [(0, 0),
// (5, 5)] width 1 0xFF000000 offset (0, 0) scale (1, 1) keep".
void RecordingRenderer::WritePath(const char* operation, const PolylineT<float>& polyline,
                                  const ColorT<float>& color, const PointT<float>& offset,
                                  const PointT<float>& scale, bool keep) {
    std::string line = std::string(operation) + " [";
    for (uint32_t i = 0; i < polyline.GetCount(); ++i)
        line += (i ? ", " : "") + Text(polyline.GetPoint(i));
    line += "] width " + NumberText(polyline.lineWidth) + " " + Text(color) + " offset " + Text(offset) +
            " scale " + Text(scale) + " " + KeepText(keep);
    Write(line);
}

void RecordingRenderer::DrawLineSegments(PolylineT<float>& polyline, const ColorT<float>& color,
                                         const PointT<float>& offset, const PointT<float>& scale, bool keep) {
    WritePath("DrawLineSegments", polyline, color, offset, scale, keep);
}

void RecordingRenderer::DrawPolyline(PolylineT<float>& polyline, const ColorT<float>& color,
                                     const PointT<float>& offset, const PointT<float>& scale, bool keep) {
    WritePath("DrawPolyline", polyline, color, offset, scale, keep);
}

void RecordingRenderer::DrawPolygon(PolylineT<float>& polyline, const ColorT<float>& color,
                                    const PointT<float>& offset, const PointT<float>& scale, bool keep) {
    WritePath("DrawPolygon", polyline, color, offset, scale, keep);
}

void RecordingRenderer::FillPolygon(PolylineT<float>& polyline, const ColorT<float>& color,
                                    const PointT<float>& offset, const PointT<float>& scale, bool keep) {
    WritePath("FillPolygon", polyline, color, offset, scale, keep);
}

void RecordingRenderer::DrawBitmap(const ConstRCPtr<LBitmap>& bitmap, const RectT<int32_t>& destination,
                                   int32_t resizeType) {
    // Bitmaps have their own list, so bitmap 1 and stencil 1 can both occur in a log.
    Write("DrawBitmap " + SeenText("bitmap", m_bitmaps, bitmap.Get()) + " " + Text(destination) + " type " +
          std::to_string(resizeType));
}

OVRESULT RecordingRenderer::DrawRenderContext(const RCPtr<LRenderContextInfo>& source,
                                              const PointT<int32_t>& position,
                                              const RectT<int32_t>& sourceRect) {
    // No pixels are copied, and success is reported even for a null source, which shows as "no
    // context".
    Write("DrawRenderContext " + ContextText(source.Get()) + " " + Text(sourceRect) + " at " +
          Text(position));
    return S_OK;
}

OVRESULT RecordingRenderer::ScrollRenderContext(const RCPtr<LRenderContextInfo>& source,
                                                const PointT<int32_t>& offset) {
    Write("ScrollRenderContext " + ContextText(source.Get()) + " by " + Text(offset));
    return S_OK;
}

} // namespace TestSupport
