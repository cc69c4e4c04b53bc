// numberSprite and numberBoard: numbers drawn from a strip image of the ten
// digits side by side.
//
//     auto* coins = numberBoard::create("digits_small.png", Size(18, 32), 11111, hud, 6, x, y);
//     coins->setNumber(500);   // five digit sprites, two leading zeros hidden
//
// A board keeps as many digits as the number it was created with; numbers
// that need more are refused. The board is not a node: its digits are
// children of the parent it was given.
#pragma once

#include <vector>

#include "tern/2d/Sprite.h"

class numberSprite : public tern::Sprite {
public:
    // A sprite of the digit's cell of the strip; null when the image cannot be loaded.
    static numberSprite* create(const char* file, const tern::Size& digitSize, int digit);
    ~numberSprite() override = default;

    void showDigit(int d);

    tern::Size digitSize;
    int digit = 0;
};

class numberBoard : public tern::Ref {
public:
    static constexpr int kMaxNumber = 100000000;

    // A board showing number, its digits added to parent at z; null when it cannot be made.
    static numberBoard* create(const char* file, const tern::Size& digitSize, int number, tern::Node* parent, int z,
                               float x, float y);
    ~numberBoard() override;

    bool init(const char* file, const tern::Size& digitSize, int z);
    void layout();
    void setVisible(bool visible);
    // Ignored when n needs more digits than the board has (or is negative).
    void setNumber(int n);
    int getNumber() const { return number; }
    int getDigitCount() const { return int(digits.size()); }
    numberSprite* getDigit(int i) const { return digits[size_t(i)]; }

    std::vector<numberSprite*> digits; // least significant first, retained
    int number = 0;
    float x = 0.0f;
    float y = 0.0f;
    tern::Node* parent = nullptr;
};
