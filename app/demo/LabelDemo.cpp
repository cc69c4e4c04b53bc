/*
 * Builds a column of labels, centred across the width, under one root node. Every label goes
 * through the local place function, which positions it, adds it to the root and moves down for the
 * next. Effects are set on a label before it is placed, and a label that could not be created is
 * left out.
 */
#include "app/demo/LabelDemo.h"

#include "tern/2d/Node.h"
#include "tern/text/Label.h"

namespace demo {

tern::Node* createLabelDemo(const tern::Size& visibleSize)
{
    using namespace tern;
    Node* root = Node::create();
    root->setContentSize(visibleSize);
    const float x = visibleSize.width / 2;
    float y = visibleSize.height - 40;
    // A null label returns before y changes, so it leaves no gap. At a height of 640 the labels
    // sit at y 600, 554, 508 and so on.
    auto place = [&](Label* label) {
        if (!label) return;
        label->setPosition(x, y);
        root->addChild(label, 10);
        y -= 46;
    };

    place(Label::createWithTTF("Rizor caption: Level 1", "fonts/Rizor.ttf", 32));
    if (Label* outlined = Label::createWithTTF("Outline", "fonts/Rizor.ttf", 30)) {
        outlined->setTextColor(Color4B(255, 220, 0, 255));
        outlined->enableOutline(Color4B(160, 0, 0, 255), 3);
        place(outlined);
    }
    if (Label* shadowed = Label::createWithTTF("Shadow", "fonts/Rizor.ttf", 30)) {
        shadowed->enableShadow(Color4B(0, 0, 0, 200), Size(3, -3));
        place(shadowed);
    }
    if (Label* glowing = Label::createWithTTF("Glow", "fonts/Rizor.ttf", 30)) {
        glowing->enableGlow(Color4B(0, 255, 120, 255));
        place(glowing);
    }
    place(Label::createWithBMFont("fonts/demo-bmfont.fnt", "Bitmap font AV"));
    if (Label* digits = Label::createWithCharMap("fonts/demo-charmap.png", 16, 16, 48)) {
        digits->setString("CHARMAP 0123");
        place(digits);
    }
    place(Label::createWithSystemFont("System font (Helvetica)", "Helvetica", 24));
    return root;
}

} // namespace demo
