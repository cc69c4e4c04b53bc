/*
 * Shows a whole number as a row of digit sprites, each cut from one cell of a strip image.
 * Creating a board makes one sprite per digit and adds it to the parent node; the count then stays
 * fixed, and later numbers only switch the cells. Digits are stored least significant first, an
 * order that layout, number changes and the hiding of leading zeros all rely on.
 */
#include "gameplay/numberBoard.h"

numberSprite* numberSprite::create(const char* file, const tern::Size& digitSize, int digit)
{
    auto* sprite = new numberSprite();
    // With cells 20 wide, digit 3 starts at x = 60.
    const tern::Rect cell(digitSize.width * float(digit), 0.0f, digitSize.width, digitSize.height);
    if (!sprite->initWithFile(file, cell)) {
        delete sprite;
        return nullptr;
    }
    sprite->digitSize = digitSize;
    sprite->digit = digit;
    sprite->autorelease();
    return sprite;
}

void numberSprite::showDigit(int d)
{
    digit = d;
    setTextureRect(tern::Rect(digitSize.width * float(d), 0.0f, digitSize.width, digitSize.height));
}

numberBoard* numberBoard::create(const char* file, const tern::Size& digitSize, int number, tern::Node* parent, int z,
                                 float x, float y)
{
    auto* board = new numberBoard();
    board->number = number;
    board->parent = parent;
    board->x = x;
    board->y = y;
    if (!board->init(file, digitSize, z)) {
        board->release();
        return nullptr;
    }
    board->autorelease();
    return board;
}

numberBoard::~numberBoard()
{
    for (numberSprite* d : digits)
        d->release();
}

bool numberBoard::init(const char* file, const tern::Size& digitSize, int z)
{
    if (number > kMaxNumber || number < 0 || !parent) return false;
    int n = number;
    // The body runs at least once, so 0 still gets a digit; 305 is stored as 5, 0, 3.
    do {
        numberSprite* d = numberSprite::create(file, digitSize, n % 10);
        if (!d) return false;
        d->retain();
        digits.push_back(d);
        parent->addChild(d, z);
        n /= 10;
    } while (n > 0);
    setVisible(true);
    layout();
    return true;
}

void numberBoard::layout()
{
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        const float w = digits[size_t(i)]->getContentSize().width;
        // Three digits 20 wide around x = 100 stand at 120, 100 and 80.
        digits[size_t(i)]->setPosition(x + (float(n - 1) / 2.0f - float(i)) * w, y);
    }
}

void numberBoard::setVisible(bool visible)
{
    for (numberSprite* d : digits)
        d->setVisible(visible);
    if (!visible) return;
    // Leading zeros are hidden; the least significant digit always shows.
    for (size_t i = digits.size() - 1; i > 0 && digits[i]->digit == 0; --i)
        digits[i]->setVisible(false);
}

void numberBoard::setNumber(int n)
{
    if (n < 0) return;
    // Three digits give a limit of 1000; a number that does not fit leaves the old one showing.
    long long limit = 1;
    for (size_t i = 0; i < digits.size(); ++i)
        limit *= 10;
    if (n >= limit) return;
    number = n;
    for (numberSprite* d : digits) {
        d->showDigit(n % 10);
        n /= 10;
    }
    // Digit 0 shows whenever the board does, so it tells whether to redo the leading zeros.
    if (!digits.empty() && digits[0]->isVisible()) setVisible(true);
}
