// The account overlay driven through taps and typed text, with the bridge's
// login and restore statuses set by the test: sign-up, log-in with the cloud
// restore, failure, no answer at all, empty or invalid fields, the logged-in
// view with log-out, the masked password, and screenshots.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "app/bridge/CommandBridge.h"
#include "game/screens/ScreenTestSupport.h"
#include "gameplay/GameState.h"
#include "gameplay/TruckInfo.h"
#include "screens/AccountLayer.h"
#include "screens/ScreenSupport.h"
#include "screens/ZoomButton.h"
#include "tern/2d/Layer.h"
#include "tern/2d/Sprite.h"
#include "tern/platform/IMEDispatcher.h"
#include "tern/text/TextFieldTTF.h"

namespace screentest {
namespace {

// The presenter lambda captures nothing, so the alerts need static storage. They outlast a single
// test, which is why SetUp clears them.
std::vector<std::pair<std::string, std::string>>& alerts()
{
    static std::vector<std::pair<std::string, std::string>> shown;
    return shown;
}

// The backend behind the bridge: who is logged in, and what was asked.
class AccountBackend final : public BackendClient {
public:
    // While this is true the overlay opens with the form; the logged-in view needs it false before
    // open() is called.
    bool anonymous = true;
    std::string userName;
    // Requests are only recorded. No answer comes back until a test writes a status into
    // bridgeState(), so the time between request and answer is in the test's hands.
    std::vector<std::pair<std::string, std::string>> signUps, logIns;
    int logOuts = 0;
    int restores = 0;

    void initBackend() override {}
    void requestTrackingThenConfig() override {}
    void signUp(const std::string& name, const std::string& password) override { signUps.emplace_back(name, password); }
    void logIn(const std::string& name, const std::string& password) override { logIns.emplace_back(name, password); }
    // Logging out is counted but leaves anonymous as it was, so an overlay opened afterwards shows
    // the logged-in view again.
    void logOut() override { ++logOuts; }
    bool isAnonymous() override { return anonymous; }
    std::string currentUserName() override { return userName; }
    void requestBeatPercent(int, int) override {}
    void uploadTruckInfo(int, int) override {}
    void downloadTruckInfo(int, int) override {}
    void queryMyRecords() override {}
    void backupGameInfo() override {}
    void restoreGameInfo() override { ++restores; }
};

const tern::Vec2 kOutsideTheBoard(100.0f, 100.0f);
const tern::Vec2 kOnTheBoardBelowTheButtons(540.0f, 110.0f);

class AccountTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        setBackendClient(&accounts);
        alerts().clear();
        setAlertPresenter(
            [](const std::string& title, const std::string& text) { alerts().emplace_back(title, text); });
        // An empty layer serves as the screen underneath, to which open() adds the overlay.
        start(screens::sceneWith(tern::Layer::create()));
    }
    void TearDown() override
    {
        // Gives back the reference that the last open() took.
        if (account) account->release();
        setAlertPresenter(nullptr);
        ScreenTest::TearDown();
    }

    AccountLayer* open()
    {
        // A test may open several overlays in turn; the reference to the previous one is dropped
        // before the pointer is overwritten, or it would leak.
        if (account) account->release();
        account = AccountLayer::create();
        account->retain(); // the test looks at it after it has closed
        runningLayer()->addChild(account, 100);
        frames(1);
        return account;
    }
    // A closed overlay has left its parent. Asking it is valid only because open() retained it.
    bool isOpen() const { return account->getParent() != nullptr; }
    void typeInto(tern::Node* box, const std::string& text)
    {
        // The tap attaches the box's text field to the keyboard dispatcher, and the inserted text
        // goes to whichever field is attached. Without the tap it would miss this box.
        tapNode(box);
        tern::IMEDispatcher::sharedDispatcher()->dispatchInsertText(text.data(), text.size());
    }
    void fillIn(const std::string& name, const std::string& password)
    {
        // An empty string means the box is not even tapped, so that field stays as the overlay
        // created it.
        if (!name.empty()) typeInto(account->getNameBox(), name);
        if (!password.empty()) typeInto(account->getPasswordBox(), password);
    }
    // The name box's colour stands for the state of the boxes: white when editable, 128 grey
    // during a request and 170 grey in the logged-in view.
    bool formEnabled() const
    {
        return account->getRegisterButton()->isEnabled() && account->getLoginButton()->isEnabled() &&
            account->getNameBox()->getColor() == tern::Color3B(255, 255, 255);
    }
    void tapAt(const tern::Vec2& where) { tap(where.x, where.y); }
    static std::pair<std::string, std::string> alert(const char* title, const char* text) { return {title, text}; }

    AccountBackend accounts;
    AccountLayer* account = nullptr;
};

TEST(AccountNames, SixToTwentyAsciiLettersOrDigits)
{
    struct Case {
        const char* text;
        bool valid;
    };
    // The lengths sit on both sides of the limits: 5 fails and 6 passes, 20 passes and 21 fails.
    // The accented case has an accepted length and fails for its non-ASCII bytes alone. Its
    // literal is split because d, e and f are hex digits and would otherwise be read as part of
    // the escape.
    for (const Case& c :
         {Case{"abcde", false}, Case{"abcdef", true}, Case{"ab12cd34ef56gh78ij90", true},
          Case{"ab12cd34ef56gh78ij90k", false}, Case{"", false}, Case{"abc_def", false}, Case{"abc def", false},
          Case{"abc\xC3\xA9"
               "def",
               false},
          Case{"ABCDEF", true}})
        EXPECT_EQ(AccountLayer::isValidName(c.text), c.valid) << '"' << c.text << '"';
}

TEST_F(AccountTest, SignUpWaitsForTheBridgeAndClosesWhenItAnswers)
{
    open();
    ASSERT_EQ(account->getMode(), AccountLayer::kFormMode);
    fillIn("player1", "secret99");
    tapNode(account->getRegisterButton());
    ASSERT_EQ(accounts.signUps.size(), 1u);
    EXPECT_EQ(accounts.signUps[0], std::make_pair(std::string("player1"), std::string("secret99")));
    EXPECT_EQ(alerts().back(), alert("Notice", "Waiting..."));
    EXPECT_FALSE(formEnabled());
    EXPECT_EQ(account->getNameBox()->getColor(), tern::Color3B(128, 128, 128));

    // No status has been set yet, so these frames also show that the overlay does not close by
    // itself soon after the request.
    tapAt(kOutsideTheBoard); // nothing closes it while the request is out
    frames(12);
    EXPECT_TRUE(isOpen());

    // Nothing calls the overlay back: the status is written and some frames pass, in which it has
    // to notice the change itself.
    bridgeState().loginStatus = AccountLayer::kSignedUp;
    frames(7);
    EXPECT_FALSE(isOpen());
    // A new account closes straight away, without the restore that a log-in goes through.
    EXPECT_EQ(accounts.restores, 0);
}

TEST_F(AccountTest, LogInRestoresTheCloudBackupBeforeClosing)
{
    open();
    fillIn("player1", "secret99");
    tapNode(account->getLoginButton());
    ASSERT_EQ(accounts.logIns.size(), 1u);
    // Log-in has two stages. This status makes the overlay ask for the backup and stay open; only
    // the restore status set further down lets it close.
    bridgeState().loginStatus = AccountLayer::kLoggedIn;
    frames(7);
    EXPECT_EQ(accounts.restores, 1);
    EXPECT_TRUE(account->isRestorePending());
    EXPECT_TRUE(isOpen());

    // A separate GameState encodes the backup, so the test needs no knowledge of the order or
    // encoding of the values, and the 4321 coins can reach the shared instance only through the
    // bridge.
    GameState backup;
    backup.coins = 4321;
    int32_t values[GameState::kBackupValues];
    backup.backupValues(values);
    for (int i = 0; i < GameState::kBackupValues; ++i)
        bridgeState().restoredValues[i] = values[i];
    // Set after the values are in place, since this is what tells the overlay to read them.
    bridgeState().restoreStatus = 1;
    frames(7);
    EXPECT_FALSE(isOpen());
    EXPECT_EQ(GameState::getInstance()->getCoins(), 4321);
}

TEST_F(AccountTest, AFailedRequestGivesTheFormBack)
{
    open();
    fillIn("player1", "secret99");
    tapNode(account->getLoginButton());
    bridgeState().loginStatus = AccountLayer::kFailed;
    frames(7);
    EXPECT_FALSE(account->isWaiting());
    EXPECT_TRUE(formEnabled());
    // The same tap that was ignored during a request closes the overlay once the request has
    // failed.
    tapAt(kOutsideTheBoard);
    EXPECT_FALSE(isOpen());
}

TEST_F(AccountTest, NoAnswerEndsAfterTheTimeoutWithTheFailureMessage)
{
    struct Case {
        bool signUp;
        const char* message;
    };
    for (const Case& c : {Case{true, "Sign up failed! Name available or network error!"},
                          Case{false, "Invalid username or password!"}}) {
        open();
        fillIn("player1", "secret99");
        tapNode(c.signUp ? account->getRegisterButton() : account->getLoginButton());
        // The login status is left alone, so only time can end the wait. After 295 steps of 0.1 s
        // it still waits; 10 more bring the total to 30.5 s, so the timeout has to fall between
        // 29.5 s and 30.5 s.
        frames(295, 0.1f); // 29.5 s: still waiting
        EXPECT_TRUE(account->isWaiting());
        frames(10, 0.1f);
        EXPECT_FALSE(account->isWaiting()) << c.message;
        // The failure text depends on which request was sent, and it must be the latest alert,
        // after the waiting notice.
        EXPECT_EQ(alerts().back(), alert("Error", c.message));
        EXPECT_TRUE(formEnabled());
        tapAt(kOutsideTheBoard); // and the overlay can be closed again
        EXPECT_FALSE(isOpen());
    }
}

TEST_F(AccountTest, EmptyOrInvalidFieldsOnlySayWhyAndKeepTheLocalProgress)
{
    GameState* state = GameState::getInstance();
    // Saved coins and a run file give the test local progress to lose; both are checked after the
    // loop.
    state->coins = 1234;
    state->save();
    const std::string localRun = TruckInfo::filePath(3, false);
    std::ofstream(localRun) << "run";

    struct Case {
        const char* name;
        const char* password;
        bool logIn;
    };
    // The cases cover both fields empty, a name of 3 characters without a password, a valid name
    // with a password of 5, and empty fields on the sign-up button.
    for (const Case& c :
         {Case{"", "", true}, Case{"abc", "", true}, Case{"player1", "short", false}, Case{"", "", false}}) {
        open();
        fillIn(c.name, c.password);
        // Cleared just before the tap, so the comparison of the whole list allows exactly one
        // alert and would catch a waiting notice as well.
        alerts().clear();
        tapNode(c.logIn ? account->getLoginButton() : account->getRegisterButton());
        frames(3);
        EXPECT_EQ(alerts(),
                  (std::vector<std::pair<std::string, std::string>>{
                      alert("Error", "Username or password accept 6-20 characters!")}))
            << '"' << c.name << "\" / \"" << c.password << '"';
        EXPECT_TRUE(isOpen());
        EXPECT_TRUE(formEnabled());
        // The overlay is still open here, so it is taken off by hand before the next case adds
        // another to the same layer.
        account->removeFromParent();
    }
    EXPECT_EQ(accounts.logOuts, 0);
    EXPECT_TRUE(accounts.signUps.empty());
    EXPECT_TRUE(accounts.logIns.empty());
    EXPECT_EQ(state->getCoins(), 1234);
    EXPECT_TRUE(std::ifstream(localRun).good());
    std::remove(localRun.c_str());
}

TEST_F(AccountTest, TheLoggedInViewShowsTheNameAndLogsOutWipingLocalProgress)
{
    accounts.anonymous = false;
    accounts.userName = "driver42";
    GameState* state = GameState::getInstance();
    state->coins = 1234;
    std::vector<std::string> runs;
    // Run files for a low, a middle and a high level show that the wipe reaches across the levels
    // and not just one of them.
    for (int level : {1, 35, 70}) {
        runs.push_back(TruckInfo::filePath(level, false));
        std::ofstream(runs.back()) << "run";
    }

    open();
    ASSERT_EQ(account->getMode(), AccountLayer::kLoggedInMode);
    EXPECT_EQ(account->getNameField()->getString(), "driver42");
    EXPECT_EQ(account->getNameBox()->getColor(), tern::Color3B(170, 170, 170));
    tapNode(account->getNameBox()); // not editable
    EXPECT_EQ(tern::IMEDispatcher::sharedDispatcher()->getAttachedDelegate(), nullptr);
    EXPECT_TRUE(matchesScreenshot("account_logged_in"));

    // The two form buttons change roles in this view: the login button logs out, and the register
    // button is OK.
    tapNode(account->getLoginButton()); // log out
    EXPECT_EQ(accounts.logOuts, 1);
    // The 1234 coins are replaced by 500, not by zero.
    EXPECT_EQ(state->getCoins(), 500);
    for (const std::string& run : runs)
        EXPECT_FALSE(std::ifstream(run).good()) << run;
    EXPECT_FALSE(isOpen());

    open(); // OK closes and changes nothing
    // A value other than 500 makes a second wipe visible if OK were to cause one.
    state->coins = 777;
    tapNode(account->getRegisterButton());
    EXPECT_FALSE(isOpen());
    EXPECT_EQ(accounts.logOuts, 1);
    EXPECT_EQ(state->getCoins(), 777);
}

TEST_F(AccountTest, ThePasswordIsMaskedOnScreenAndNeverLogged)
{
    open();
    // Capturing starts before the typing, so anything logged for single fields is covered as well
    // as the request itself.
    testing::internal::CaptureStdout();
    fillIn("player1", "hunter42");
    const tern::TextFieldTTF* password = account->getPasswordField();
    EXPECT_EQ(password->getString(), "hunter42");
    // The qualified call goes past the text field's own getString() to the label's, which holds
    // the text drawn on screen: one star for each of the 8 characters.
    EXPECT_EQ(password->tern::Label::getString(), "********");
    EXPECT_TRUE(password->isSecureTextEntry());
    tapNode(account->getRegisterButton());
    bridgeState().loginStatus = AccountLayer::kFailed;
    frames(7);
    const std::string log = testing::internal::GetCapturedStdout();
    // Finding the name proves that the capture holds the log of this form; without it, the missing
    // password would prove nothing.
    EXPECT_NE(log.find("player1"), std::string::npos);
    EXPECT_EQ(log.find("hunter42"), std::string::npos);
    for (const auto& shown : alerts())
        EXPECT_EQ((shown.first + shown.second).find("hunter42"), std::string::npos);
    EXPECT_TRUE(matchesScreenshot("account_form"));
}

TEST_F(AccountTest, TapsOpenTheKeyboardOnTheBoxesAndCloseOutsideTheBoard)
{
    open();
    tapNode(account->getPasswordBox());
    // The dispatcher hands out an IMEDelegate pointer, so the field is converted to that base
    // before the two are compared.
    EXPECT_EQ(tern::IMEDispatcher::sharedDispatcher()->getAttachedDelegate(),
              static_cast<tern::IMEDelegate*>(account->getPasswordField()));
    // A tap on the board that hits no button is not taken as a tap outside, so the overlay stays.
    tapAt(kOnTheBoardBelowTheButtons);
    EXPECT_TRUE(isOpen());
    tapAt(kOutsideTheBoard);
    EXPECT_FALSE(isOpen());
}

} // namespace
} // namespace screentest
