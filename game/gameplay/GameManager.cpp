/*
 * Applies fixed tables of star times, prices and rewards to the progress kept in GameState, and
 * chooses music, image names and ad notices for the screens. The rule methods work out their
 * answer from the stored records and ownership flags on each call, so nothing here goes stale when
 * progress changes. Records count tenths of a second while the star table counts whole seconds,
 * hence the factor of ten in comparisons. The clock, language source, notice factory and page
 * address are file-level values that can be set before the instance exists.
 */
#include "gameplay/GameManager.h"

#include <sys/time.h>

#include <box2d/box2d.h>

#include <cstdio>
#include <cstring>
#include <random>

#include "gameplay/BodyNode.h"
#include "gameplay/GameSound.h"
#include "gameplay/GameState.h"
#include "platform/Platform.h"
#include "tern/2d/Node.h"
#include "tern/platform/Application.h"

// Row n - 1 belongs to level n, and each row falls from the one-star to the three-star time.
// getStars depends on that order, because it tests the last column first.
const int32_t GameManager::kStarTimes[kLevels][3] = {
    {30, 25, 21}, {39, 30, 25}, {38, 33, 28}, {42, 35, 30}, {43, 37, 32}, {41, 35, 30}, {47, 37, 32}, {48, 40, 36},
    {50, 43, 37}, {58, 51, 46}, {64, 58, 53}, {66, 62, 57}, {63, 55, 50}, {70, 66, 62}, {60, 53, 48}, {58, 52, 46},
    {70, 66, 62}, {57, 52, 48}, {62, 56, 51}, {60, 52, 46}, {55, 50, 44}, {63, 47, 42}, {64, 59, 54}, {58, 47, 42},
    {54, 46, 43}, {60, 52, 48}, {42, 36, 33}, {55, 47, 43}, {60, 51, 46}, {56, 46, 38}, {66, 58, 50}, {68, 62, 56},
    {64, 58, 54}, {56, 51, 46}, {60, 54, 50}, {54, 47, 42}, {53, 48, 44}, {51, 45, 40}, {61, 56, 52}, {60, 54, 48},
    {50, 44, 38}, {50, 44, 38}, {51, 46, 41}, {59, 55, 52}, {48, 42, 37}, {45, 37, 32}, {53, 48, 44}, {43, 37, 33},
    {57, 51, 46}, {53, 48, 43}, {53, 48, 43}, {50, 43, 37}, {51, 46, 42}, {52, 46, 42}, {52, 47, 42}, {51, 46, 42},
    {53, 49, 46}, {54, 50, 46}, {59, 54, 50}, {55, 50, 46}, {53, 48, 43}, {73, 68, 64}, {57, 53, 50}, {52, 46, 42},
    {52, 47, 42}, {60, 56, 52}, {50, 46, 42}, {52, 46, 42}, {42, 36, 33}, {48, 42, 38},
};

// The index is the product number minus 1. Entries left out are zero-initialised, so a price of 0
// covers both the free products 1 and 11 and the unused numbers from 31 up.
const int32_t GameManager::kPrices[kProducts] = {
    // products 1..10: trucks 0..9
    0, 2000, 2500, 2000, 2500, 2500, 2500, 2500, 3000, 3000,
    // 11..20: wheel sets 0..9
    0, 500, 1000, 1000, 1000, 1500, 1500, 1500, 1200, 1200,
    // 21, 22: damage upgrades
    5000, 10000,
    // 23..26: trucks 10..13; 27..30: wheel sets 10..13
    2000, 2000, 2500, 2500, 1500, 1500, 1500, 1500,
    // 31..64: no product
};

// Run counts step by three from 3 to 78, each once. Products 1, 11, 21 and 22 are not in the
// schedule.
const GameManager::RewardPair GameManager::kRewardSchedule[kRewardPairs] = {
    {3, 12},  {6, 2},   {9, 13},  {12, 3},  {15, 14}, {18, 4},  {21, 15}, {24, 5},  {27, 16},
    {30, 6},  {33, 17}, {36, 7},  {39, 18}, {42, 8},  {45, 19}, {48, 9},  {51, 20}, {54, 10},
    {57, 27}, {60, 23}, {63, 28}, {66, 24}, {69, 29}, {72, 25}, {75, 30}, {78, 26},
};

const char* const GameManager::kEffects[12] = {
    "audio/accel.mp3", "audio/beep.mp3",   "audio/brake.mp3",  "audio/click.mp3",
    "audio/drop.mp3",  "audio/engine.mp3", "audio/expose.mp3", "audio/hitzombie.mp3",
    "audio/star.mp3",  "audio/hit.mp3",    "audio/beep2.mp3",  "audio/beep4.mp3",
};

// Position matters: pickMenuMusic chooses between the first two tracks, and playMusic takes the
// third for the levels.
const char* const GameManager::kMusic[3] = {
    "audio/menubgaudio.mp3",
    "audio/menubgaudio2.mp3",
    "audio/bgaudio.mp3",
};

namespace {

int32_t wallClock()
{
    timeval now{};
    gettimeofday(&now, nullptr);
    return static_cast<int32_t>(now.tv_sec);
}

GameManager::Clock s_clock = wallClock;
GameManager::NoticeFactory s_noticeFactory = nullptr;
GameManager::LanguageSource s_language = nullptr;
std::string s_moreGamesURL;

// 32-bit signed difference of two clock readings.
int32_t secondsBetween(int32_t earlier, int32_t later)
{
    // Unsigned subtraction wraps without undefined behaviour, so a clock that passes the 32-bit
    // limit still measures correctly: from 2147483647 to -2147483648 is 1 second.
    return static_cast<int32_t>(static_cast<uint32_t>(later) - static_cast<uint32_t>(earlier));
}

} // namespace

GameManager* GameManager::getInstance()
{
    // Created on the first call and not deleted here, so it stays usable while other static
    // objects are destroyed at exit.
    static GameManager* instance = new GameManager();
    return instance;
}

GameManager::GameManager()
{
    // GameSound drops requests while no backend is installed and these are not repeated, so the
    // backend has to be set before the first getInstance call.
    for (const char* effect : kEffects)
        GameSound::preloadEffect(effect);
    for (const char* music : kMusic)
        GameSound::preloadBackgroundMusic(music);
}

GameManager::~GameManager() = default;

// Null brings back the wall clock, which keeps s_clock callable without a check in getTime.
void GameManager::setClock(Clock clock) { s_clock = clock ? clock : wallClock; }

void GameManager::setLanguageSource(LanguageSource source) { s_language = source; }

void GameManager::setAdNoticeFactory(NoticeFactory factory) { s_noticeFactory = factory; }

void GameManager::setMoreGamesURL(const std::string& url) { s_moreGamesURL = url; }

std::array<int32_t, 3> GameManager::getStarTimes(int level) const
{
    if (level < 1 || level > kLevels) return {0, 0, 0};
    const int32_t* row = kStarTimes[level - 1];
    return {row[0], row[1], row[2]};
}

int GameManager::getStars(int timeValue, int level) const
{
    // The locked and unplayed marks lie in the same number range as times, so they are sorted out
    // before any comparison.
    if (timeValue == GameState::kLocked || timeValue == GameState::kUnplayed || level < 1 || level > kLevels) return 0;
    const int32_t* t = kStarTimes[level - 1];
    // Limits are inclusive. On level 1 (30, 25, 21) a record of 210 earns three stars, 211 two,
    // 251 one and 301 none.
    if (timeValue <= t[2] * 10) return 3;
    if (timeValue <= t[1] * 10) return 2;
    if (timeValue <= t[0] * 10) return 1;
    return 0;
}

int GameManager::getTotalStars() const
{
    const GameState* state = GameState::getInstance();
    int total = 0;
    for (int level = 1; level <= kLevels; ++level)
        total += getStars(state->getLevelRecord(level), level);
    return total;
}

int GameManager::getPrice(int product) const { return product >= 1 && product <= kProducts ? kPrices[product - 1] : 0; }

bool GameManager::isChapterLocked(int level) const
{
    const GameState* state = GameState::getInstance();
    const int record = state->getLevelRecord(level);
    // A first level that already has a time stays open, whatever the star count says.
    if (record != GameState::kLocked && record != GameState::kUnplayed) return false;
    // Only levels 11, 21, 31, 41, 51 and 61 are gates; other levels are reported as not locked by
    // a chapter.
    if (level < 2 || level > 69 || level % 10 != 1) return false;
    int stars = 0;
    // Only the ten levels just before the gate count: level 21 needs 20 of the 30 stars that
    // levels 11 to 20 can give.
    for (int before = level - 10; before < level; ++before)
        stars += getStars(state->getLevelRecord(before), before);
    return stars < 20;
}

int GameManager::getCrashLimit() const
{
    const GameState* state = GameState::getInstance();
    // The larger upgrade is tested first, so owning both gives 500.
    if (state->isProductOwned(22)) return 500;
    if (state->isProductOwned(21)) return 200;
    return 100;
}

void GameManager::skipLevel()
{
    GameState* state = GameState::getInstance();
    const int record = state->getLevelRecord(level);
    // A time of 20.0 s or better is kept; a slower one, such as 250, is replaced by 200. As the
    // lowest three-star limit in the table is 21 s, a skipped level earns three stars.
    if (record >= 1 && record <= 200) return;
    state->setLevelRecord(level, 200);
    // Only a locked next level is changed, so a time already set there is not lost.
    if (level < kLevels && state->getLevelRecord(level + 1) == GameState::kLocked)
        state->setLevelRecord(level + 1, GameState::kUnplayed);
}

int GameManager::getScheduledReward() const
{
    const GameState* state = GameState::getInstance();
    const int runs = state->getRunCount();
    // The run count must match exactly: 3 runs earn product 12, 4 runs earn nothing. If the
    // product is already owned, the result is -1 and no other product takes its place.
    for (const RewardPair& pair : kRewardSchedule)
        if (pair.runCount == runs) return state->isProductOwned(pair.product) ? -1 : pair.product;
    return -1;
}

void GameManager::selectProduct(int product)
{
    GameState* state = GameState::getInstance();
    // Trucks and wheel sets each occupy two number ranges, joined here into one index: product 10
    // is truck 9 and 23 is truck 10, product 20 is wheel set 9 and 27 is wheel set 10. Other
    // numbers return before the save. Ownership is not checked here.
    if (product >= 1 && product <= 10)
        state->selectedTruck = product - 1;
    else if (product >= 23 && product <= 26)
        state->selectedTruck = product - 13;
    else if (product >= 11 && product <= 20)
        state->selectedWheel = product - 11;
    else if (product >= 27 && product <= 30)
        state->selectedWheel = product - 17;
    else
        return;
    state->save();
}

bool GameManager::refreshMyRecords()
{
    const int32_t now = getTime();
    if (secondsBetween(lastRecordsQuery, now) < 60) return false;
    // Stamped when asking, not when an answer arrives, so further calls within the minute send
    // nothing.
    lastRecordsQuery = now;
    platformCommand(PlatformCode::QUERY_MY_RECORDS);
    return true;
}

int32_t GameManager::getTime() const { return s_clock(); }

namespace {

// The menu track preloadMenuMusic picked, which the next playMusic(true) plays.
const char* s_preloadedMenuMusic = nullptr;

const char* pickMenuMusic()
{
    // Seeded once, on the first pick; later picks continue the same sequence.
    static std::mt19937 random{std::random_device{}()};
    return random() % 2 == 1 ? GameManager::kMusic[0] : GameManager::kMusic[1];
}

} // namespace

void GameManager::preloadMenuMusic()
{
    // A track already picked is kept, since a second pick could differ from the one that was
    // loaded.
    if (menuMusic || s_preloadedMenuMusic) return;
    s_preloadedMenuMusic = pickMenuMusic();
    GameSound::preloadBackgroundMusic(s_preloadedMenuMusic);
}

void GameManager::playMusic(bool menu)
{
    if (menu) {
        // The flag records which kind of music was last chosen, so a repeated request leaves the
        // running track alone.
        if (menuMusic) return;
        const char* track = s_preloadedMenuMusic ? s_preloadedMenuMusic : pickMenuMusic();
        // Cleared once used, so the next return to the menu picks afresh.
        s_preloadedMenuMusic = nullptr;
        GameSound::playBackgroundMusic(track, true);
    } else {
        if (!menuMusic) return;
        GameSound::playBackgroundMusic(kMusic[2], true);
    }
    menuMusic = menu;
}

bool GameManager::isChinese() const
{
    // An installed source takes precedence over the application. With neither present the answer
    // is false.
    if (s_language) return s_language() == tern::LanguageType::CHINESE;
    tern::Application* app = tern::Application::getInstance();
    return app && app->getCurrentLanguage() == tern::LanguageType::CHINESE;
}

const char* GameManager::localizedImage(const char* file)
{
    // Three buffers are used in turn, and the turn advances even when the name is returned
    // unchanged. The third later call overwrites this result.
    char* buffer = _imageNames[_nextImageName];
    _nextImageName = (_nextImageName + 1) % 3;
    std::memset(buffer, 0, sizeof(_imageNames[0]));
    if (!file || !isChinese()) return file;
    const size_t length = std::strlen(file);
    // A name without its extension, or whose variant would not fit, stays as it is.
    if (length < 4 || length - 4 + std::strlen("-cn.png") >= sizeof(_imageNames[0])) return file;
    // The last four characters are dropped as the extension: "start.png" becomes "start-cn.png".
    // Names of up to 60 characters fit, giving 63 plus the terminator.
    std::snprintf(buffer, sizeof(_imageNames[0]), "%.*s-cn.png", static_cast<int>(length - 4), file);
    return buffer;
}

void GameManager::showAdTime(tern::Node* parent)
{
    // The ad layer is asked only when there is a parent, and the notice is built only after it
    // agrees.
    if (!parent || adCall(AdCode::CHECK_INTERSTITIAL) == 0 || !s_noticeFactory) return;
    if (tern::Node* notice = s_noticeFactory()) parent->addChild(notice, 100);
}

void GameManager::openMoreGames()
{
    tern::Application* app = tern::Application::getInstance();
    if (app && !s_moreGamesURL.empty()) app->openURL(s_moreGamesURL);
}

bool isTouchingTag(b2Body* body, int tag)
{
    for (b2ContactEdge* edge = body ? body->GetContactList() : nullptr; edge; edge = edge->next) {
        b2Contact* contact = edge->contact;
        // Box2D also lists contacts whose bounding boxes merely overlap, so those not touching are
        // passed over.
        if (!contact->IsTouching()) continue;
        // Either fixture may belong to the given body, so both are tested. The body's own node
        // counts too: if it has the tag, one touching contact is enough.
        for (b2Fixture* fixture : {contact->GetFixtureA(), contact->GetFixtureB()}) {
            tern::Node* node = bodyNode(fixture->GetBody());
            if (node && node->getTag() == tag) return true;
        }
    }
    return false;
}
