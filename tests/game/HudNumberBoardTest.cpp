// The HUD's number boards: digits from a strip image, leading zeros hidden,
// numbers that do not fit refused.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "2d/SceneTestSupport.h"
#include "gameplay/numberBoard.h"
#include "tern/2d/Layer.h"
#include "tern/base/FileUtils.h"

namespace {

class HudNumberBoardTest : public tern::test::DirectorTest {
protected:
    void SetUp() override
    {
        DirectorTest::SetUp();
        const char* data = std::getenv("TERN_TEST_DATA");
        // Without TERN_TEST_DATA the path is relative, so the tests must then run from the
        // directory that contains tests/data.
        tern::FileUtils::getInstance()->setSearchPaths({std::string(data ? data : "tests/data") + "/game/level"});
    }
};

// Visible digits, most significant first.
std::string shown(const numberBoard* board)
{
    // Digit 0 is the units digit, so the loop counts down to read left to right. Hidden digits are
    // skipped: 00500 gives "500".
    std::string text;
    for (int i = board->getDigitCount() - 1; i >= 0; --i)
        if (board->getDigit(i)->isVisible()) text += char('0' + board->getDigit(i)->digit);
    return text;
}

TEST_F(HudNumberBoardTest, LeadingZerosHideAndNumbersThatDoNotFitAreRefused)
{
    tern::Layer* parent = tern::Layer::create();
    // The initial number fixes the capacity: 11111 makes a board of five digits.
    numberBoard* five = numberBoard::create("digits_small.png", tern::Size(18, 32), 11111, parent, 0, 500, 100);
    ASSERT_NE(five, nullptr);
    EXPECT_EQ(five->getDigitCount(), 5);
    five->setNumber(500);
    EXPECT_EQ(shown(five), "500");
    EXPECT_EQ(five->getDigit(0)->getTextureRect().origin.x, 0.0f);
    // Digit 2 of 500 is a 5, and cells of the strip are 18 wide, so its cell starts at 90.
    EXPECT_EQ(five->getDigit(2)->getTextureRect().origin.x, 5 * 18.0f);
    // Centred on x 500, the least significant digit on the right.
    EXPECT_EQ(five->getDigit(0)->getPositionX(), 500.0f + 2 * 18.0f);
    // Five cells 18 apart around 500 have their centres at 464, 482, 500, 518 and 536.
    EXPECT_EQ(five->getDigit(4)->getPositionX(), 500.0f - 2 * 18.0f);
    five->setNumber(99999);
    EXPECT_EQ(shown(five), "99999");
    // Six digits do not fit in five, so the call changes neither the stored number nor the digits.
    five->setNumber(100000);
    EXPECT_EQ(five->getNumber(), 99999);
    EXPECT_EQ(shown(five), "99999");
    five->setVisible(false);
    five->setNumber(7);
    EXPECT_EQ(shown(five), ""); // a hidden board stays hidden
    five->setVisible(true);
    EXPECT_EQ(shown(five), "7");

    // The units digit must stay visible even though it is a zero with nothing before it.
    numberBoard* zero = numberBoard::create("digits_small.png", tern::Size(18, 32), 0, parent, 0, 0, 0);
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(zero->getDigitCount(), 1);
    EXPECT_EQ(shown(zero), "0");

    // Creation reports failure as null, both for a nine-digit number and for an image that is not
    // found.
    EXPECT_EQ(numberBoard::create("digits_small.png", tern::Size(18, 32), 100000001, parent, 0, 0, 0), nullptr);
    EXPECT_EQ(numberBoard::create("missing.png", tern::Size(18, 32), 7, parent, 0, 0, 0), nullptr);
}

} // namespace
