// The graphics layer's line and pixel rules, below what the turtle can reach:
// exact pixel sets of lines and clipping of lines that leave the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <utility>

#include "turtle/graphics.h"

namespace {

using Points = std::set<std::pair<int, int>>;

// SetUp runs before each test of this fixture, so a test starts on a cleared screen with 15 as the
// drawing colour, whatever the test before it drew.
class GraphicsLayer : public ::testing::Test {
protected:
    void SetUp() override {
        int driver = GR_ADAPTER_VGA, mode = 0;
        gr_init(driver, mode, nullptr);
        ASSERT_EQ(gr_result(), GR_OK);
        gr_clear();
        gr_set_color(15);
    }
    // Scans the screen up to and including both maxima. A pixel counts as lit when its colour is
    // not 0, so anything drawn in colour 0 is missing from the set.
    static Points lit() {
        Points p;
        for (int y = 0; y <= gr_max_y(); ++y)
            for (int x = 0; x <= gr_max_x(); ++x)
                if (gr_get_pixel(x, y)) p.insert({x, y});
        return p;
    }
};

struct LineCase { int x0, y0, x1, y1; Points want; };

TEST_F(GraphicsLayer, LinesSetExactlyTheirPixels) {
    // Halves go to the larger y: from (0,0) to (4,2) the exact height at x = 1 is 0.5 and the
    // pixel is (1,1). The reversed row expects the same set, so rounding may not depend on the
    // drawing direction.
    const LineCase cases[] = {
        {7, 7, 7, 7, {{7, 7}}},
        {2, 5, 6, 5, {{2, 5}, {3, 5}, {4, 5}, {5, 5}, {6, 5}}},
        {6, 5, 2, 5, {{2, 5}, {3, 5}, {4, 5}, {5, 5}, {6, 5}}},
        {3, 1, 3, 4, {{3, 1}, {3, 2}, {3, 3}, {3, 4}}},
        {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
        {4, 2, 0, 0, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
        {0, 0, 1, 5, {{0, 0}, {0, 1}, {0, 2}, {1, 3}, {1, 4}, {1, 5}}},
        {5, 0, 0, 2, {{0, 2}, {1, 2}, {2, 1}, {3, 1}, {4, 0}, {5, 0}}},
    };
    for (const LineCase& c : cases) {
        // lit() reads the whole screen, so pixels left by the previous row would join this one's
        // set.
        gr_clear();
        gr_line(c.x0, c.y0, c.x1, c.y1);
        EXPECT_EQ(lit(), c.want) << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1;
    }
}

// Any line: both ends set, one pixel per step of the longer axis, each
// pixel touching the one before, and its reverse the very same set.
TEST_F(GraphicsLayer, LinesAreConnectedAndReversible) {
    std::srand(12345);
    for (int i = 0; i < 200; ++i) {
        // Both ends stay on the 640 by 480 screen, because a clipped line would break the exact
        // pixel count below.
        int x0 = std::rand() % 640, y0 = std::rand() % 480, x1 = std::rand() % 640, y1 = std::rand() % 480;
        gr_clear();
        gr_line(x0, y0, x1, y1);
        Points forward = lit();
        gr_clear();
        gr_line(x1, y1, x0, y0);
        ASSERT_EQ(lit(), forward);
        ASSERT_TRUE(forward.count({x0, y0}) && forward.count({x1, y1}));
        int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        ASSERT_EQ(int(forward.size()), steps + 1);
        for (auto [x, y] : forward) {
            // A line of a single point has no neighbour at all, so the start pixel is exempt.
            if (x == x0 && y == y0) continue;
            bool neighbour = false;
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy)
                    if ((dx || dy) && forward.count({x + dx, y + dy})) neighbour = true;
            ASSERT_TRUE(neighbour) << x << "," << y;
        }
    }
}

TEST_F(GraphicsLayer, LinesAndPixelsOffTheScreenAreClipped) {
    // The slope is 1, so x equals y throughout. Rows end at 479, before the columns do, which
    // leaves the 480 pixels (0,0) to (479,479).
    gr_line(-100, -100, 739, 739);  // through the corner (0,0) and out at the bottom
    Points p = lit();
    EXPECT_EQ(int(p.size()), 480);
    EXPECT_TRUE(p.count({0, 0}) && p.count({479, 479}));
    gr_clear();
    gr_line(-5, 10, -5, 400);
    gr_line(650, -3, 900, -40);
    // Column 640 and row 480 are the first ones past the edge.
    gr_put_pixel(640, 0, 15);
    gr_put_pixel(0, 480, 15);
    gr_put_pixel(-1, -1, 15);
    EXPECT_TRUE(lit().empty());
    EXPECT_EQ(gr_get_pixel(640, 0), 0);
    EXPECT_EQ(gr_get_pixel(-1, 5), 0);
}

TEST_F(GraphicsLayer, PixelsKeepTheirColourAndLinesUseTheCurrentOne) {
    gr_put_pixel(639, 479, 9);
    gr_set_color(4);
    gr_line(0, 0, 2, 0);
    EXPECT_EQ(gr_get_pixel(639, 479), 9);
    EXPECT_EQ(gr_get_pixel(1, 0), 4);
    EXPECT_EQ(gr_color(), 4);
    unsigned char rgb[3];
    gr_palette_rgb(0, rgb);
    // The OR is 0 only if all three components are 0; the AND below is 0xFF only if all three are
    // full.
    EXPECT_EQ(rgb[0] | rgb[1] | rgb[2], 0);
    gr_palette_rgb(15, rgb);
    EXPECT_EQ(rgb[0] & rgb[1] & rgb[2], 0xFF);
}

}  // namespace
