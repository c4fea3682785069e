#include <gtest/gtest.h>

#include "CoreTestSupport.h"
#include "platform/core/View.h"

namespace platform {
namespace {

struct FrameCase {
    const char* name;
    Size frame;
    float viewScale;     // frame pixels per design point
    Size visible;        // design points on screen
    Vec2 origin;         // bottom-left of what is on screen
    float contentScale;  // by the frame-height rule
};

void PrintTo(const FrameCase& c, std::ostream* out) {
    *out << c.name << ": " << c.frame.width << " x " << c.frame.height << " frame";
}

class DesignResolution : public ::testing::TestWithParam<FrameCase> {};

TEST_P(DesignResolution, CropsToFillAndPicksTheContentScale) {
    const FrameCase& c = GetParam();
    View view;
    view.setFrameSize(c.frame);
    view.setDesignResolution({320, 480}, ResolutionPolicy::NoBorder);
    EXPECT_NEAR(view.scaleX(), c.viewScale, 1e-4);
    EXPECT_NEAR(view.visibleSize().width, c.visible.width, 1e-3);
    EXPECT_NEAR(view.visibleSize().height, c.visible.height, 1e-3);
    EXPECT_NEAR(view.visibleOrigin().x, c.origin.x, 1e-3);
    EXPECT_NEAR(view.visibleOrigin().y, c.origin.y, 1e-3);
    EXPECT_NEAR(contentScaleForFrameHeight(c.frame.height), c.contentScale, 1e-4);
    // The visible corners land on the frame corners.
    const Vec2 bottomLeft = view.designToFrame(view.visibleOrigin());
    EXPECT_NEAR(bottomLeft.x, 0, 1e-2);
    EXPECT_NEAR(bottomLeft.y, c.frame.height, 1e-2);
    const Vec2 back = view.frameToDesign({c.frame.width, 0});
    EXPECT_NEAR(back.x, c.origin.x + c.visible.width, 1e-2);
    EXPECT_NEAR(back.y, c.origin.y + c.visible.height, 1e-2);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, DesignResolution,
    ::testing::Values(
        // Exactly the design: nothing cropped.
        FrameCase{"phone_320x480", {320, 480}, 1, {320, 480}, {0, 0}, 1},
        // 4:3 tablet: width decides (2.4), 53.3 design points of height are cropped.
        FrameCase{
            "tablet_768x1024", {768, 1024}, 2.4f, {320, 426.667f}, {0, 26.667f}, 1024.0f / 480},
        FrameCase{
            "tablet_1536x2048", {1536, 2048}, 4.8f, {320, 426.667f}, {0, 26.667f}, 2048.0f / 480},
        // A landscape desktop window: width decides, top and bottom are cropped.
        FrameCase{"desktop_1000x700", {1000, 700}, 3.125f, {320, 224}, {0, 128}, 1024.0f / 480},
        // An odd size narrower than the design's aspect: height decides, the sides go.
        FrameCase{
            "odd_333x517", {333, 517}, 517.0f / 480, {309.168f, 480}, {5.416f, 0}, 1024.0f / 480},
        // A tall phone: height decides.
        FrameCase{"tall_1080x2400", {1080, 2400}, 5, {216, 480}, {52, 0}, 2048.0f / 480}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ContentScaleRule, BoundariesAreStrictlyGreaterThan) {
    struct Case {
        float height;
        float scale;
    };
    for (const Case c : {Case{480, 1}, Case{481, 1024.0f / 480}, Case{1024, 1024.0f / 480},
                         Case{1025, 2048.0f / 480}, Case{100, 1}}) {
        EXPECT_FLOAT_EQ(contentScaleForFrameHeight(c.height), c.scale) << c.height;
    }
}

TEST(DesignResolution, ShowAllLetterboxesInsteadOfCropping) {
    View view;
    view.setFrameSize({1000, 700});
    view.setDesignResolution({320, 480}, ResolutionPolicy::ShowAll);
    EXPECT_EQ(view.visibleSize(), (Size{320, 480}));
    // The design's left edge sits inside the frame, past a bar.
    EXPECT_GT(view.designToFrame({0, 0}).x, 200);
}

TEST(DesignResolution, DirectorFollowsItsWindow) {
    auto director = testing::makeDirector(1000, 700);
    ASSERT_TRUE(director);
    director->setDesignResolution({320, 480}, ResolutionPolicy::NoBorder);
    EXPECT_NEAR(director->visibleSize().height, 224, 1e-3);
    EXPECT_NEAR(director->visibleOrigin().y, 128, 1e-3);
    // A resized window re-fits the design.
    director->setFrameSize(768, 1024);
    EXPECT_EQ(director->frameSize(), (Size{768, 1024}));
    EXPECT_NEAR(director->visibleSize().height, 426.667f, 1e-3);
}

}  // namespace
}  // namespace platform
