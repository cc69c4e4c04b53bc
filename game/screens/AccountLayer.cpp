/*
 * Shows the account board over the main menu, either as a name and password form or as a logged-in
 * view built from the same widgets. sendRequest checks the fields, locks the form and hands the
 * request to accountCall, whose return value carries no answer. The answer is fetched by
 * pollLogin, which init schedules: a sign-up closes the board, a log-in first waits for GameState
 * to apply a restore, and a failure or timeout unlocks the form. close refuses to run while a
 * request is unanswered, so waiting and loginStatus must be up to date before it is called.
 */
#include "screens/AccountLayer.h"

#include <cstdio>

#include "gameplay/GameState.h"
#include "gameplay/TruckInfo.h"
#include "platform/Platform.h"
#include "screens/ScreenSupport.h"
#include "screens/ZoomButton.h"
#include "screens/mainMenuLayer.h"
#include "tern/2d/Sprite.h"
#include "tern/base/EventListenerTouch.h"
#include "tern/base/Log.h"
#include "tern/base/Touch.h"
#include "tern/menus/Menu.h"
#include "tern/text/TextFieldTTF.h"

namespace {

constexpr float kFieldFontSize = 36.0f;
constexpr int kButtonFontSize = 36;
const char* const kShownPassword = "********"; // what the logged-in view shows: never the real one

const char* const kErrorTitle = "Error";
const char* const kInvalidInput = "Username or password accept 6-20 characters!";
// The bridge's own failure messages, used when it never answers.
const char* const kSignUpFailed = "Sign up failed! Name available or network error!";
const char* const kLogInFailed = "Invalid username or password!";

// Explicit ranges keep the test independent of the locale and refuse the bytes of accented or
// other non-ASCII letters.
bool isAsciiAlnum(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

tern::TextFieldTTF* makeField(const char* placeholder)
{
    auto* field = tern::TextFieldTTF::textFieldWithPlaceHolder(placeholder, screens::kFont, kFieldFontSize);
    field->setTextColor(tern::Color4B(0, 0, 0, 255));
    // Anchored at the middle of its left edge, so text grows rightwards from the position
    // buildForm gives it.
    field->setAnchorPoint(tern::Vec2(0.0f, 0.5f));
    return field;
}

// A sprite of the picture, or an empty one so the layout stays whole without it.
tern::Sprite* picture(const std::string& file)
{
    tern::Sprite* sprite = tern::Sprite::create(file);
    return sprite ? sprite : tern::Sprite::create();
}

} // namespace

AccountLayer* AccountLayer::create()
{
    auto* layer = new AccountLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

AccountLayer::~AccountLayer()
{
    // This body runs before the base class destructor, while the fields can still be told to let
    // go of the keyboard. The null tests cover an init that failed before buildForm.
    screens::stopListening(touchListener);
    if (nameField) nameField->detachWithIME();
    if (passwordField) passwordField->detachWithIME();
}

// Serves for passwords too. "abcde" is too short, "abcdef" passes, and "abc_def" fails on the
// underscore.
bool AccountLayer::isValidName(const std::string& text)
{
    if (text.size() < 6 || text.size() > 20) return false;
    for (char c : text)
        if (!isAsciiAlnum(c)) return false;
    return true;
}

bool AccountLayer::init()
{
    if (!tern::LayerColor::initWithColor(tern::Color4B(0, 0, 0, 64))) return false;
    nameEditable = passwordEditable = true;
    boardRect = tern::Rect();
    waiting = restorePending = false;
    loginStatus = kPending;

    // Nonzero means anonymous and brings up the form. Without a shell platformCall answers 0, so
    // the logged-in view appears.
    mode = platformCall(PlatformCode::IS_ANONYMOUS, 0, 0) != 0 ? kFormMode : kLoggedInMode;
    buildForm();
    // Must follow buildForm, since it recolours and refills the widgets made there.
    if (mode == kLoggedInMode) showLoggedIn();

    // Polling runs in both modes, but a tick does nothing unless a request or a restore is
    // pending.
    schedule(static_cast<tern::ScheduleSelector>(&AccountLayer::pollLogin), kPollSeconds);
    touchListener = screens::listenToTouches(this, 5);
    return true;
}

void AccountLayer::buildForm()
{
    tern::Sprite* board = picture("accountBoard.png");
    board->setPosition(screens::at(0.5f, 0.5f));
    addChild(board, 99);
    // Kept for onTouchEnded, which closes the layer on a touch outside this rectangle.
    boardRect = board->getBoundingBox();

    tern::Sprite* title = picture(screens::localized("accountSetting.png"));
    const tern::Size boardSize = board->getContentSize();
    // Placed down from the board's top edge: a board at y = 320 and 400 high with a title 50 high
    // gives 320 + 200 - 40 = 480.
    title->setPosition(board->getPositionX(),
                       board->getPositionY() + 0.5f * boardSize.height - 0.8f * title->getContentSize().height);
    addChild(title, 100);

    nameBox = picture("accountEdit.png");
    // Each part is placed from the one above it: name box from title, password box from name box,
    // buttons from password box. Moving the title moves them all.
    nameBox->setPosition(title->getPositionX(), title->getPositionY() - nameBox->getContentSize().height);
    addChild(nameBox, 99);
    nameField = makeField("enter name");
    nameField->setPosition(nameBox->getPositionX() - 0.5f * nameBox->getContentSize().width, nameBox->getPositionY());
    addChild(nameField, 100);

    passwordBox = picture("accountEdit.png");
    // Centres lie 1.2 box heights apart, so boxes 60 high are 72 apart with a gap of 12.
    passwordBox->setPosition(nameBox->getPositionX(),
                             nameBox->getPositionY() - 1.2f * nameBox->getContentSize().height);
    addChild(passwordBox, 99);
    passwordField = makeField("enter password");
    passwordField->setSecureTextEntry(true);
    passwordField->setPasswordTextStyle("*");
    passwordField->setPosition(passwordBox->getPositionX() - 0.5f * passwordBox->getContentSize().width,
                               passwordBox->getPositionY());
    addChild(passwordField, 100);

    registerButton = ZoomButton::createWithLabel(screens::localized("account_register.png"), "", kButtonFontSize,
                                                 screens::keepingAlive(this, [this](tern::Ref* s) { onRegister(s); }));
    loginButton = ZoomButton::createWithLabel(screens::localized("account_login.png"), "", kButtonFontSize,
                                              screens::keepingAlive(this, [this](tern::Ref* s) { onLogin(s); }));
    for (ZoomButton* button : {registerButton, loginButton}) {
        button->zoomDisabled = true;
        button->tintWhenPressed = true;
    }
    const float buttonHeight = registerButton->getContentSize().height;
    auto* buttons = tern::Menu::create(registerButton, loginButton, nullptr);
    buttons->alignItemsVerticallyWithPadding(0.3f * buttonHeight);
    buttons->setPosition(passwordBox->getPositionX(), passwordBox->getPositionY() - 2.0f * buttonHeight);
    addChild(buttons, 100);
}

void AccountLayer::showLoggedIn()
{
    const tern::Color3B grey(170, 170, 170);
    nameBox->setColor(grey);
    passwordBox->setColor(grey);
    nameEditable = passwordEditable = false;
    const std::string name = getUserName(1);
    // An empty name leaves the placeholder showing.
    if (!name.empty()) nameField->setString(name);
    passwordField->setString(kShownPassword);
    // The buttons keep their callbacks and change only their pictures; onRegister and onLogin look
    // at mode to act as OK and log out.
    registerButton->setNormalImage(picture(screens::localized("account_ok.png")));
    loginButton->setNormalImage(picture(screens::localized("account_logout.png")));
}

// Locks or unlocks the fields and buttons together. It does not stop a touch outside the board;
// close itself refuses that while an answer is pending.
void AccountLayer::setFormEnabled(bool enable)
{
    nameEditable = passwordEditable = enable;
    const tern::Color3B colour = enable ? tern::Color3B(255, 255, 255) : tern::Color3B(128, 128, 128);
    nameBox->setColor(colour);
    passwordBox->setColor(colour);
    registerButton->setEnabled(enable);
    loginButton->setEnabled(enable);
}

void AccountLayer::sendRequest(Request kind)
{
    const std::string name = nameField->getString();
    const std::string& password = passwordField->getString();
    // Bad input only raises the alert. No state has changed yet, so the form stays usable.
    if (!isValidName(name) || !isValidName(password)) {
        accountCall(1, kErrorTitle, kInvalidInput);
        return;
    }
    // The state of the last request is cleared before the new one goes out: a pending status
    // blocks close, and the zeroed clock gives this request the full timeout.
    waiting = true;
    loginStatus = kPending;
    request = kind;
    waitedSeconds = 0.0f;
    accountCall(1, "Notice", "Waiting...");
    setFormEnabled(false);
    // The name only: the password never goes to the log.
    tern::log("account: %s as %s", kind == Request::kSignUp ? "signing up" : "logging in", name.c_str());
    accountCall(kind == Request::kSignUp ? 2 : 3, name.c_str(), password.c_str());
}

void AccountLayer::onRegister(tern::Ref*)
{
    if (mode == kLoggedInMode) {
        close();
        return;
    }
    sendRequest(Request::kSignUp);
}

void AccountLayer::onLogin(tern::Ref*)
{
    if (mode == kLoggedInMode) {
        logOut();
        return;
    }
    // Empty fields only earn the message: logging out from here would wipe the
    // local progress and best runs of a player who merely pressed the wrong button.
    sendRequest(Request::kLogIn);
}

void AccountLayer::logOut()
{
    platformCall(PlatformCode::LOG_OUT, 0, 0);
    GameState::getInstance()->reset();
    // Levels count from 1, so the last one is included. The result of remove is ignored, as a
    // level may have no file.
    for (int level = 1; level <= GameState::kLevels; ++level)
        std::remove(TruckInfo::filePath(level, false).c_str());
    close();
}

void AccountLayer::giveUpWaiting()
{
    tern::log("account: no answer from the backend in %.0f s", kAnswerTimeoutSeconds);
    // The message depends on request, so it must be chosen before request is reset below.
    accountCall(1, kErrorTitle, request == Request::kSignUp ? kSignUpFailed : kLogInFailed);
    waiting = false;
    loginStatus = kPending;
    request = Request::kNone;
    if (mode == kFormMode) setFormEnabled(true);
}

void AccountLayer::pollLogin(float dt)
{
    if (waiting) {
        loginStatus = platformCall(PlatformCode::GET_LOGIN_STATUS, 0, 0);
        switch (loginStatus) {
        case kSignedUp:
            // waiting is still true here, but the status is no longer pending, so close goes
            // ahead.
            if (mode == kFormMode) close();
            break;
        case kLoggedIn:
            // Logging in does not close the board yet. waiting ends, and restorePending carries
            // the polling on until the restore has been applied.
            GameState::getInstance()->requestRestore();
            restorePending = true;
            waiting = false;
            break;
        case kFailed:
            if (mode == kFormMode) {
                waiting = false;
                loginStatus = kPending;
                // Unlocks the form for another try; unlike giveUpWaiting, no alert is raised here.
                setFormEnabled(true);
            }
            break;
        default:
            // Any status other than the three above counts as no answer yet, so an unknown value
            // also ends in the timeout.
            waitedSeconds += dt;
            if (waitedSeconds >= kAnswerTimeoutSeconds) giveUpWaiting();
            break;
        }
    }
    // Outside the waiting block because a log-in has already cleared waiting. It is asked again
    // each tick until applyRestore answers true.
    if (restorePending && GameState::getInstance()->applyRestore()) {
        restorePending = false;
        close();
    }
}

void AccountLayer::close()
{
    // closed keeps a second call from notifying the main menu twice. The other test holds the
    // board open only while a request has no answer.
    if (closed || (waiting && loginStatus == kPending)) return;
    closed = true;
    unschedule(static_cast<tern::ScheduleSelector>(&AccountLayer::pollLogin));
    screens::stopListening(touchListener); // no more touches once it is going
    // The menu is told before the overlay is removed, while this layer is still in place.
    if (mainLayer) mainLayer->onAccountClosed(true);
    screens::removeOverlay(this);
}

bool AccountLayer::onTouchBegan(tern::Touch*, tern::Event*) { return true; }

void AccountLayer::onTouchMoved(tern::Touch*, tern::Event*) {}

void AccountLayer::onTouchEnded(tern::Touch* touch, tern::Event*)
{
    // Converted to the layer's own space, the one in which the bounding boxes of its direct
    // children are given.
    const tern::Vec2 point = convertTouchToNodeSpace(touch);
    // While editing is off, a touch on a box falls through to the board test and does not open the
    // keyboard.
    if (nameEditable && nameBox->getBoundingBox().containsPoint(point))
        nameField->attachWithIME();
    else if (passwordEditable && passwordBox->getBoundingBox().containsPoint(point))
        passwordField->attachWithIME();
    else if (!boardRect.containsPoint(point))
        close();
}
