#pragma once

#include "OVFramework/Renderer/ApplicationMeasurementRenderer.h"

#include <map>
#include <string>

namespace OV {

// Measures every character at a fixed width, except texts given a width of their own; metrics 13, -10, 3.
// It counts the metric requests, so that tests see when a font is measured, and the requests for each text.
class FakeMeasurer : public LMeasurementRenderer {
public:
    explicit FakeMeasurer(float characterWidth) : m_characterWidth(characterWidth) {}

    OVRESULT GetFontMetrics(const ConstRCPtr<LFont>&, int32_t& lineHeight, int32_t& ascent,
                            int32_t& descent) override {
        ++metricRequests;
        lineHeight = 13;
        ascent = -10;
        descent = 3;
        return S_OK;
    }

    RectT<float> MeasureText(const WString& text, const ConstRCPtr<LFont>&) override {
        if (text.IsEmpty())
            return {};
        ++textRequests[UTF8String(text).GetBuffer()];
        const auto own = widths.find(UTF8String(text).GetBuffer());
        const float width =
            own != widths.end() ? own->second : m_characterWidth * static_cast<float>(text.GetLength());
        return {0, -10, width, 13};
    }

    std::map<std::string, float> widths;
    int metricRequests = 0;
    std::map<std::string, int> textRequests;

private:
    float m_characterWidth;
};

// Makes a measurer the application's for the scope of a test.
class ApplicationMeasurerScope {
public:
    explicit ApplicationMeasurerScope(const RCPtr<LMeasurementRenderer>& measurer) {
        SetApplicationMeasurementRenderer(measurer);
    }
    ~ApplicationMeasurerScope() { SetApplicationMeasurementRenderer(nullptr); }
    ApplicationMeasurerScope(const ApplicationMeasurerScope&) = delete;
    ApplicationMeasurerScope& operator=(const ApplicationMeasurerScope&) = delete;
};

} // namespace OV
