// AccountLayer: the overlay in which the player signs up for an account, logs
// in or logs out. It only talks to the backend through the command bridge:
// it sends a request, then polls the login status every 0.1 s, and gives up
// with the bridge's failure message when no answer comes in time.
//
//     auto* account = AccountLayer::create();
//     account->mainLayer = this;        // told through onAccountClosed when it closes
//     addChild(account, 100);
//
// The password is kept only in its masked text field and handed to the bridge;
// it is never logged nor shown.
#pragma once

#include <string>

#include "tern/2d/Layer.h"
#include "tern/math/Geometry.h"

class mainMenuLayer;
class ZoomButton;
namespace tern {
class EventListenerTouchOneByOne;
class Sprite;
class TextFieldTTF;
} // namespace tern

class AccountLayer : public tern::LayerColor {
public:
    enum Mode { kFormMode = 1, kLoggedInMode = 2 };
    // The bridge's login status values.
    enum LoginStatus { kPending = 0, kSignedUp = 1, kLoggedIn = 2, kFailed = -1 };
    // How long an unanswered sign-up or log-in is waited for.
    static constexpr float kAnswerTimeoutSeconds = 30.0f;
    static constexpr float kPollSeconds = 0.1f;

    static AccountLayer* create();

    AccountLayer() = default;
    ~AccountLayer() override;

    bool init() override;

    // Closes unless a request is out and unanswered.
    void close();
    void setFormEnabled(bool enable);
    void onRegister(tern::Ref* sender);
    void onLogin(tern::Ref* sender);
    void pollLogin(float dt);

    bool onTouchBegan(tern::Touch* touch, tern::Event* event) override;
    void onTouchMoved(tern::Touch* touch, tern::Event* event) override;
    void onTouchEnded(tern::Touch* touch, tern::Event* event) override;

    // 6 to 20 ASCII letters and digits.
    static bool isValidName(const std::string& text);

    // The menu layer to tell when the overlay closes (not retained).
    mainMenuLayer* mainLayer = nullptr;

    // Read by tests and the main menu.
    int getMode() const { return mode; }
    bool isWaiting() const { return waiting; }
    bool isRestorePending() const { return restorePending; }
    const tern::Rect& getBoardRect() const { return boardRect; }
    tern::Sprite* getNameBox() const { return nameBox; }
    tern::Sprite* getPasswordBox() const { return passwordBox; }
    tern::TextFieldTTF* getNameField() const { return nameField; }
    tern::TextFieldTTF* getPasswordField() const { return passwordField; }
    ZoomButton* getRegisterButton() const { return registerButton; }
    ZoomButton* getLoginButton() const { return loginButton; }

private:
    enum class Request { kNone, kSignUp, kLogIn };

    void buildForm();
    void showLoggedIn();
    // Sends a sign-up or log-in when both fields are valid; otherwise says why not.
    void sendRequest(Request request);
    void logOut();
    void giveUpWaiting();

    tern::Sprite* nameBox = nullptr;
    tern::Sprite* passwordBox = nullptr;
    tern::TextFieldTTF* nameField = nullptr;
    bool nameEditable = true;
    bool passwordEditable = true;
    tern::TextFieldTTF* passwordField = nullptr;
    ZoomButton* registerButton = nullptr;
    ZoomButton* loginButton = nullptr;
    tern::Rect boardRect;
    int mode = kFormMode;
    bool waiting = false;
    int loginStatus = kPending;
    bool restorePending = false;
    Request request = Request::kNone;
    float waitedSeconds = 0.0f;
    bool closed = false;
    tern::EventListenerTouchOneByOne* touchListener = nullptr;
};
