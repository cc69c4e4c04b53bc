// GameManager: the state of play that passes between the screens and the
// level scene, and the game's rule book (stars, prices, rewards, chapter
// gates, crash limits), plus the sound preloading and music choice.
//
//     auto* gm = GameManager::getInstance();
//     gm->level = 12;
//     int stars = gm->getStars(GameState::getInstance()->getLevelRecord(12), 12);
//     int price = gm->getPrice(13);          // wheel set 2: 1000 coins
//     auto* button = tern::Sprite::create(gm->localizedImage("start.png"));
//
// Nothing here is saved; the saved progress is GameState.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "tern/base/LanguageType.h"
#include "tern/base/Types.h"

class b2Body;
namespace tern {
class Node;
}

class GameManager {
public:
    static constexpr int kLevels = 70;
    static constexpr int kProducts = 64;
    static constexpr int kRewardPairs = 26;
    struct RewardPair {
        int runCount;
        int product;
    };

    // The one instance; the first call preloads the game's sounds.
    static GameManager* getInstance();

    GameManager();
    virtual ~GameManager();

    // The level's {one-star, two-star, three-star} times in whole seconds (levels 1..70).
    std::array<int32_t, 3> getStarTimes(int level) const;
    // Stars 0..3 that a record earns on a level.
    int getStars(int timeValue, int level) const;
    // Stars of every level's record (0..210).
    int getTotalStars() const;
    // Price of product 1..64; 0 for any other number.
    int getPrice(int product) const;
    // Whether a chapter's first level is still closed by too few stars.
    bool isChapterLocked(int level) const;
    // The damage the truck survives: 100, 200 or 500 with the upgrades.
    int getCrashLimit() const;
    // Marks the current level as passed in 20.0 s and opens the next.
    void skipLevel();
    // The product the run count earns now, or -1.
    int getScheduledReward() const;
    // Makes a truck or wheel set product the selection and saves.
    void selectProduct(int product);
    // Asks for the player's records at most once a minute; true when asked.
    bool refreshMyRecords();
    // Wall-clock seconds, truncated to 32 bits.
    int32_t getTime() const;
    // Switches between the menu and the level music (no restart within one).
    void playMusic(bool menu);
    // Picks the menu's track now and loads it (the sound device's set-up and
    // the file's opening), so that playMusic(true) later only starts it.
    void preloadMenuMusic();
    // Whether the application's language is Chinese.
    bool isChinese() const;
    // The image's Chinese variant name ("x-cn.png") when the language is Chinese,
    // else the name itself; valid until three more calls.
    const char* localizedImage(const char* file);
    int getChannel() const { return 1; }
    // Adds the interstitial notice to the parent when the ad layer allows one.
    void showAdTime(tern::Node* parent);
    // Opens the maker's developer page.
    void openMoreGames();
    tern::Color3B getTextColor() const { return tern::Color3B(198, 41, 0); }
    int getSmallFontSize() const { return 20; }
    int getLargeFontSize() const { return 28; }

    // The rule tables.
    static const int32_t kStarTimes[kLevels][3];
    static const int32_t kPrices[kProducts];
    static const RewardPair kRewardSchedule[kRewardPairs];
    static const char* const kEffects[12];
    static const char* const kMusic[3];

    // Settings and seams: the clock and the language (tests pin them), the
    // notice layer's factory (made by the screens) and the developer page address.
    using Clock = int32_t (*)();
    static void setClock(Clock clock);
    using LanguageSource = tern::LanguageType (*)();
    static void setLanguageSource(LanguageSource source); // null: the application's
    using NoticeFactory = tern::Node* (*)();
    static void setAdNoticeFactory(NoticeFactory factory);
    static void setMoreGamesURL(const std::string& url);

    // Session fields, in declaration order.
    int32_t level = 0;
    int32_t result = 0;
    int32_t runTime = 0;
    int32_t failReason = 0;
    int32_t runCoins = 0;
    bool menuMusic = false;
    bool fromBackground = false;
    uint8_t steeringMode = 0;
    bool askSteering = false;
    bool paused = false;
    int32_t challengeMode = 0;
    int32_t lastRecordsQuery = 0;
    bool debugMode = false;

private:
    char _imageNames[3][64] = {};
    int _nextImageName = 0;
};

// Whether a touching contact of the body joins it to a node with that tag.
bool isTouchingTag(b2Body* body, int tag);
