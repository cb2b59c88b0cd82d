#pragma once

#include "Platform/Graphics/Image.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace TestSupport {

// How far a picture may stray from its golden: no channel of a pixel by more than channel, and at most
// pixelShare of all pixels differ at all. Pictures of shapes and images match exactly; text may need some.
struct GoldenTolerance {
    int channel = 0;
    double pixelShare = 0;
};

// Text drawn by another build of the font stack may differ in the antialiasing of a few pixels.
inline constexpr GoldenTolerance kTextTolerance{8, 0.005};

// Whether the picture is the expected one within the tolerance; pictures of other sizes are not.
bool LooksLike(const Platform::Graphics::Image& picture, const Platform::Graphics::Image& expected,
               const GoldenTolerance& tolerance);

// The golden tests/golden/<name>.png; null when there is none.
std::unique_ptr<Platform::Graphics::Image> ReadGolden(const std::string& name);

// Whether OV_UPDATE_GOLDENS=1 in the environment asks for the goldens to be written.
bool WritingGoldens();

// Compares the picture with tests/golden/<name>.png. A missing golden fails. On a mismatch the picture and
// a diff (differing pixels red, the rest faded) go to <build folder>/golden as <name>.actual.png and
// <name>.diff.png. With OV_UPDATE_GOLDENS=1 in the environment the golden is (re)written instead and the
// comparison passes.
testing::AssertionResult MatchesGolden(const Platform::Graphics::Image& picture, const std::string& name,
                                       const GoldenTolerance& tolerance = {});

} // namespace TestSupport
