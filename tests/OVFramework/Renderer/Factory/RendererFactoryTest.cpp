/*
 * Checks that the factory maps a type number to the right renderer class and raises a domain error
 * for numbers it does not know.
 */
#include "OVFramework/Renderer/Renderer.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace OV {
namespace {

TEST(RendererFactory, MakesTheTwoDimensionalBackEndForType1) {
    const RCPtr<LRenderer> renderer = LRenderer::Create(1, {0, 0, 10, 10}, nullptr);
    ASSERT_TRUE(renderer);
    EXPECT_EQ(renderer->GetRendererType(), 1);
    EXPECT_EQ(renderer->ToString(), u"class OV::LGDIRenderer");
}

TEST(RendererFactory, MakesTheStandByBackEndAndRefusesUnknownTypes) {
    const RCPtr<LRenderer> renderer = LRenderer::Create(2, {0, 0, 10, 10}, nullptr);
    ASSERT_TRUE(renderer);
    EXPECT_EQ(renderer->GetRendererType(), 2);
    EXPECT_EQ(renderer->ToString(), u"class OV::LD3D9Renderer");

    // One value lies just above the two known types and one is negative.
    for (const int32_t type : {3, -1}) {
        try {
            LRenderer::Create(type, {}, nullptr);
            // ADD_FAILURE does not leave the test, so the loop still tries the next type.
            ADD_FAILURE() << "type " << type << " made a renderer";
        } catch (const std::domain_error& error) {
            EXPECT_STREQ(error.what(),
                         "Domain Error : OV::LRenderer::Create : Renderer\\Renderer : Line 114");
        }
    }
}

} // namespace
} // namespace OV
