/*
 * Checks a region kept as a list of non-overlapping rectangles, whose nodes come from a shared
 * pool with the heap behind it. Hand-made cases fix the exact pieces that adding, subtracting and
 * normalizing leave, and further tests cover bounds, hit tests, copies, moves and the pool's
 * counters. The random test applies each operation both to a region and to a bitset with one bit
 * per cell, then compares the two after every step. Since the pool is shared, its counters are
 * compared with a reading taken at the start of a test rather than with zero.
 */
#include "OVFramework/Utilities/Graphics/RectRegion.h"
#include "OVFramework/Utilities/Storage/Array.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bitset>
#include <functional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace OV {
namespace {

using Rect = RectRegion::Rect;

// GetRects hands out position and size, while the tests compare edges, so each width and height is
// added back to its position. The lambda returns true to keep the walk going; false would cut the
// list short.
std::vector<Rect> RectsOf(const RectRegion& region) {
    Array<RectT<int32_t>> rects;
    region.GetRects(rects);
    std::vector<Rect> result;
    rects.Walk([&](uint32_t, const RectT<int32_t>& r) {
        result.push_back({r.x, r.y, r.x + r.width, r.y + r.height});
        return true;
    });
    return result;
}

// The order of the nodes depends on how earlier rectangles were cut, so tests that care only about
// the set sort both sides. All four edges take part in the comparison, which leaves a tie only
// between identical rectangles.
std::vector<Rect> Sorted(std::vector<Rect> rects) {
    std::sort(rects.begin(), rects.end(), [](const Rect& a, const Rect& b) {
        return std::tie(a.top, a.left, a.bottom, a.right) < std::tie(b.top, b.left, b.bottom, b.right);
    });
    return rects;
}

// Comparing text instead of vectors makes a failed check print readable edges, for example
// "(0,0,10,5)(5,5,15,15)".
std::string Text(const std::vector<Rect>& rects) {
    std::string text;
    for (const Rect& r : rects) {
        const char* separator = "(";
        for (const auto edge : {r.left, r.top, r.right, r.bottom}) {
            text += separator;
            text += std::to_string(edge);
            separator = ",";
        }
        text += ')';
    }
    return text;
}

TEST(RectRegion, EdgeCases) {
    struct Case {
        const char* name;
        std::function<void(RectRegion&)> build;
        std::vector<Rect> expected;
    };
    const Case cases[] = {
        {"overlapping squares leave three pieces of their union",
         [](RectRegion& r) {
             // The second square stays whole and the first gives way: rows 0 to 5 keep the full
             // width, rows 5 to 10 keep only x 0 to 5.
             r.AddRect(0, 0, 10, 10);
             r.AddRect(5, 5, 15, 15);
         },
         {{0, 0, 10, 5}, {0, 5, 5, 10}, {5, 5, 15, 15}}},
        {"a rectangle over the whole region leaves one node",
         [](RectRegion& r) {
             r.AddRect(0, 0, 10, 10);
             r.AddRect(20, 0, 30, 10);
             r.AddRect(-5, -5, 40, 40);
         },
         {{-5, -5, 40, 40}}},
        {"empty rectangles change nothing",
         [](RectRegion& r) {
             r.AddRect(0, 0, 10, 10);
             // One rectangle has no width, the next ends at 2 above its top at 8. The subtraction
             // has no width either and must not split the node at x = 5.
             r.AddRect(5, 5, 5, 20);
             r.AddRect(3, 8, 9, 2);
             r.SubtractRect({5, 0, 5, 10});
         },
         {{0, 0, 10, 10}}},
        {"doubles round the width apart from the position",
         [](RectRegion& r) {
             // The height 9.5 rounds to 10 and the top 0.5 to 1, so the bottom is 11. Rounding the
             // bottom edge itself, 0.5 + 9.5 = 10, would give 10.
             r.AddRect(RectT<double>{0.5, 0.5, 9.4, 9.5});
         },
         {{1, 1, 10, 11}}},
        {"four quarters normalize to one rectangle",
         [](RectRegion& r) {
             r.AddRect(0, 0, 10, 10);
             r.AddRect(10, 0, 20, 10);
             r.AddRect(0, 10, 10, 20);
             r.AddRect(10, 10, 20, 20);
             // Joining in one direction only would leave two halves, so this needs merging both
             // side by side and one above the other.
             r.Normalize();
         },
         {{0, 0, 20, 20}}},
        {"a tall rectangle cut into bands joins again",
         [](RectRegion& r) {
             r.AddRect(0, 0, 10, 30);
             // This rectangle does not touch the tall one, but its edges at 10 and 20 lie within
             // the tall one's height. Any split made at those rows has to be undone.
             r.AddRect(20, 10, 30, 20);
             r.Normalize();
         },
         {{0, 0, 10, 30}, {20, 10, 30, 20}}},
        {"a subtracted hole leaves four pieces",
         [](RectRegion& r) {
             r.AddRect(0, 0, 30, 30);
             // The strips above and below the hole take the full width and the side pieces only
             // rows 10 to 20: 300 + 100 + 100 + 300 = 800 cells, which is 900 less the hole's 100.
             r.SubtractRect({10, 10, 20, 20});
         },
         {{0, 0, 30, 10}, {0, 10, 10, 20}, {20, 10, 30, 20}, {0, 20, 30, 30}}},
        {"touching rectangles do not overlap",
         [](RectRegion& r) {
             r.AddRect(0, 0, 10, 10);
             // Right and bottom edges are exclusive, so x = 10 belongs to the second rectangle
             // alone. The two stay separate nodes because nothing normalizes them.
             r.AddRect(10, 0, 20, 10);
         },
         {{0, 0, 10, 10}, {10, 0, 20, 10}}},
    };
    for (const Case& c : cases) {
        RectRegion region;
        c.build(region);
        EXPECT_EQ(Text(Sorted(RectsOf(region))), Text(Sorted(c.expected))) << c.name;
        EXPECT_EQ(region.GetCount(), c.expected.size()) << c.name;
    }
}

TEST(RectRegion, BoundsAndIntersectionTests) {
    RectRegion region;
    // Filled with other values first, to show that the failing call on an empty region also sets
    // the bounds to zero.
    Rect bounds{1, 2, 3, 4};
    EXPECT_FALSE(region.GetBounds(bounds));
    EXPECT_EQ(bounds, (Rect{0, 0, 0, 0}));

    region.AddRect(0, 0, 10, 10);
    region.AddRect(20, 5, 30, 40);
    EXPECT_TRUE(region.GetBounds(bounds));
    EXPECT_EQ(bounds, (Rect{0, 0, 30, 40}));

    struct Case {
        RectT<double> rect;
        PointT<double> offset;
        bool expected;
    };
    // The offset is added to the position before rounding. In the last case 1e12 fits no 32-bit
    // integer, yet 1e12 + (-1e12 + 6) = 6 puts the rectangle inside the second node.
    const Case cases[] = {
        {{-20, 0, 10, 10}, {5, 0}, false}, // wholly left of 0 after the offset
        {{-20, 0, 10, 10}, {15, 0}, true},
        {{10, 0, 10, 5}, {0, 0}, false},  // touches both nodes only along edges
        {{9.6, 0, 10, 5}, {0, 0}, false}, // rounds onto the edge
        {{9.4, 0, 10, 5}, {0, 0}, true},
        {{0, 0, 1e-17, 5}, {0, 0}, false}, // too thin
        {{25, 1e12, 1, 1}, {0, -1e12 + 6}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(region.IntersectsRect(c.rect, c.offset), c.expected) << c.rect.x << "+" << c.offset.x;
    // This overload takes edges, not a size. The first call fills the gap between the nodes and
    // only touches them; the second reaches one cell into the first node's corner, at (9, 9).
    EXPECT_FALSE(region.IntersectsRect(10, 0, 20, 5));
    EXPECT_TRUE(region.IntersectsRect(9, 9, 21, 21));
}

TEST(RectRegion, CopiesAndSelfOperationsKeepTheArea) {
    RectRegion region;
    region.AddRect(0, 0, 10, 10);
    region.AddRect(5, 5, 15, 15);
    const std::vector<Rect> before = RectsOf(region);

    RectRegion copy(region);
    EXPECT_EQ(Text(RectsOf(copy)), Text(before)); // in list order
    // Moving the copy must leave the original where it was, so the two cannot share nodes.
    copy.Offset(100, 0);
    EXPECT_EQ(Text(RectsOf(region)), Text(before));

    // Here the region is both the target and the operand, so the operation must not lose the
    // operand's nodes while it rebuilds the target.
    region.Intersect(region);
    EXPECT_EQ(Text(Sorted(RectsOf(region))), Text(Sorted(before)));

    // Appending does not look for overlap, so the three nodes become six. The list being walked is
    // also the one that grows, and the walk still has to end.
    region.AppendRegion(region); // overlapping copies, as the operation allows
    EXPECT_EQ(region.GetCount(), 2 * before.size());

    // Moving takes the nodes along and leaves the source empty but usable. The assignment
    // afterwards must drop the six nodes held so far and not add to them.
    RectRegion moved(std::move(region));
    EXPECT_EQ(region.GetCount(), 0u);
    EXPECT_EQ(moved.GetCount(), 2 * before.size());
    moved = copy;
    EXPECT_EQ(moved.GetCount(), before.size());
}

// More than the pool's 512 nodes: the heap takes over, and once all are back the ring is full again and the
// heap nodes are freed (the leak check of the sanitizer build would report them otherwise).
TEST(RectRegion, BeyondThePool) {
    const RectRegion::PoolFigures start = RectRegion::GetPoolFigures();
    {
        RectRegion region;
        // Unit squares at even coordinates, 40 to a row, with a gap of one between neighbours.
        // None overlap or touch, so each stays a node of its own and the count is exactly 700.
        for (int32_t i = 0; i < 700; ++i)
            region.AddRect(i % 40 * 2, i / 40 * 2, i % 40 * 2 + 1, i / 40 * 2 + 1);
        EXPECT_EQ(region.GetCount(), 700u);
        const RectRegion::PoolFigures full = RectRegion::GetPoolFigures();
        EXPECT_EQ(full.live, start.live + 700);
        EXPECT_GE(full.highest, full.live);
        EXPECT_EQ(full.free, 0u);

        // Rows start at 0, 2, 4, 6 and 8 above the limit of 10, so five rows of 40 squares go.
        region.SubtractRect({0, 0, 80, 10}); // returns pool and heap nodes alike
        EXPECT_EQ(region.GetCount(), 700u - 200u);
    }
    // Read after the inner block, because the region's destructor has to give back the remaining
    // 500 nodes first.
    const RectRegion::PoolFigures end = RectRegion::GetPoolFigures();
    EXPECT_EQ(end.live, start.live);
    EXPECT_EQ(end.free, 512u - static_cast<uint32_t>(start.live));
}

// Random operations against a brute-force grid of cells.
constexpr int kSide = 64;
using Cells = std::bitset<kSide * kSide>;

// Marks cell (x, y) as bit y * kSide + x, with right and bottom exclusive. Parts outside the grid
// are clipped, and an empty or turned-around rectangle marks nothing because the loops do not run.
Cells CellsOf(const Rect& r) {
    Cells cells;
    for (int y = std::max(r.top, 0); y < std::min(r.bottom, kSide); ++y)
        for (int x = std::max(r.left, 0); x < std::min(r.right, kSide); ++x)
            cells.set(y * kSide + x);
    return cells;
}

::testing::AssertionResult Covers(const RectRegion& region, const Cells& expected) {
    // Empty and out-of-area nodes are reported first, since CellsOf would clip them silently. The
    // overlap check has to come before the node joins the covered cells, or each node would
    // overlap itself. The final comparison catches both missing and surplus cells.
    Cells covered;
    for (const Rect& r : RectsOf(region)) {
        if (r.left >= r.right || r.top >= r.bottom)
            return ::testing::AssertionFailure() << "empty node " << Text({r});
        if (r.left < 0 || r.top < 0 || r.right > kSide || r.bottom > kSide)
            return ::testing::AssertionFailure() << "node off the area " << Text({r});
        const Cells cells = CellsOf(r);
        if ((covered & cells).any())
            return ::testing::AssertionFailure() << "overlapping node " << Text({r});
        covered |= cells;
    }
    if (covered != expected)
        return ::testing::AssertionFailure() << "covers other cells: " << Text(RectsOf(region));
    return ::testing::AssertionSuccess();
}

// Source of the random input. All draws come from one engine, so a seed repeats the same run only
// while the number and order of the draws stay the same.
class RandomRegion {
public:
    explicit RandomRegion(uint32_t seed) : m_random(seed) {}

    int Coordinate() { return Uniform(0, kSide); }
    Rect AnyRect() { // sometimes empty or turned around
        const int left = Coordinate();
        const int top = Coordinate();
        // Capping at kSide keeps the model exact, as cells beyond the grid would be lost from the
        // bitset. An extent from -3 to 0 yields the empty and turned-around cases.
        return {left, top, std::min(left + Uniform(-3, 30), kSide), std::min(top + Uniform(-3, 30), kSide)};
    }
    int Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    double Real(double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(m_random);
    }

    // A region of a few rectangles and its cells.
    std::pair<RectRegion, Cells> Other() {
        RectRegion region;
        Cells cells;
        for (int i = Uniform(0, 4); i > 0; --i) {
            const Rect r = AnyRect();
            region.AddRect(r.left, r.top, r.right, r.bottom);
            cells |= CellsOf(r);
        }
        return {std::move(region), cells};
    }

private:
    std::mt19937 m_random;
};

// The bitset is the plain model of what the region should cover. Operations run from 0 to 10
// inclusive; two of the numbers add integer rectangles, so that regions do not stay small.
TEST(RectRegion, RandomOperationsMatchABruteForceGrid) {
    const int32_t liveBefore = RectRegion::GetPoolFigures().live;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        RandomRegion random(seed);
        RectRegion region;
        Cells cells;
        for (int step = 0; step < 200; ++step) {
            const int operation = random.Uniform(0, 10);
            SCOPED_TRACE("seed " + std::to_string(seed) + " step " + std::to_string(step) + " operation " +
                         std::to_string(operation));
            switch (operation) {
            case 0:
            case 1: {
                const Rect r = random.AnyRect();
                region.AddRect(r.left, r.top, r.right, r.bottom);
                cells |= CellsOf(r);
                break;
            }
            case 2: {
                // A position up to 50 plus an extent up to 14 ends at 64 at most, inside the grid.
                // A negative extent ends as 0 or less, for example -1 + 0.5 = -0.5, which the cast
                // cuts to 0.
                const RectT<double> r{random.Real(0, 50), random.Real(0, 50), random.Real(-1, 14),
                                      random.Real(-1, 14)};
                region.AddRect(r);
                const int left = static_cast<int>(r.x + 0.5);
                const int top = static_cast<int>(r.y + 0.5);
                cells |= CellsOf({left, top, left + static_cast<int>(r.width + 0.5),
                                  top + static_cast<int>(r.height + 0.5)});
                break;
            }
            case 3: {
                const Rect r = random.AnyRect();
                region.SubtractRect(r);
                cells &= ~CellsOf(r);
                break;
            }
            case 4: {
                const Rect r = random.AnyRect();
                RectRegion inside;
                region.SubtractRect(r, &inside);
                // The part cut out is compared with the cells as they were before the cut, so this
                // check must precede the update of cells.
                ASSERT_TRUE(Covers(inside, cells & CellsOf(r)));
                cells &= ~CellsOf(r);
                break;
            }
            case 5: {
                auto [other, otherCells] = random.Other();
                RectRegion inside;
                // The split leaves in region what lies outside other and puts the common part into
                // inside.
                region.SplitByRegion(other, inside);
                ASSERT_TRUE(Covers(inside, cells & otherCells));
                cells &= ~otherCells;
                break;
            }
            case 6: {
                auto [other, otherCells] = random.Other();
                region.Intersect(other);
                cells &= otherCells;
                break;
            }
            case 7: {
                Rect bounds;
                // An empty region has no bounds and is skipped. The range of the shift keeps the
                // bounds inside the grid: with left 10 and right 60, dx runs from -10 to 4.
                if (region.GetBounds(bounds)) {
                    const int dx = random.Uniform(-bounds.left, kSide - bounds.right);
                    const int dy = random.Uniform(-bounds.top, kSide - bounds.bottom);
                    region.Offset(dx, dy);
                    Cells moved;
                    // Each set cell moves by the same shift. Cell 65 is (1, 1); with dx 2 and dy 3
                    // it becomes (4 * 64) + 3 = 259.
                    for (int i = 0; i < kSide * kSide; ++i)
                        if (cells[i])
                            moved.set((i / kSide + dy) * kSide + i % kSide + dx);
                    cells = moved;
                }
                break;
            }
            case 8: {
                auto [other, otherCells] = random.Other();
                // AppendRegion would keep overlapping nodes, which Covers reports, so the common
                // part is taken out of other first. The cells otherCells still holds for that part
                // are already set in cells.
                for (const Rect& r : RectsOf(region))
                    other.SubtractRect(r);
                region.AppendRegion(other);
                cells |= otherCells;
                break;
            }
            case 9: {
                const Rect r = random.AnyRect();
                // Only rectangles with an area are compared; the answer for empty or turned-around
                // edges is left open here.
                if (r.left < r.right && r.top < r.bottom) {
                    EXPECT_EQ(region.IntersectsRect(r.left, r.top, r.right, r.bottom),
                              (cells & CellsOf(r)).any());
                }
                break;
            }
            default:
                // Normalizing may change the nodes but not the area, so cells stays as it is.
                region.Normalize();
                break;
            }
            ASSERT_TRUE(Covers(region, cells));
        }
    }
    // All regions of the loops are gone by now, so a higher figure means that some operation
    // failed to return a node.
    EXPECT_EQ(RectRegion::GetPoolFigures().live, liveBefore);
}

} // namespace
} // namespace OV
