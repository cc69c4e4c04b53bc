/*
 * Feeds lists of picture names to the texture cache one request at a time per chain, and holds the
 * lists that the screens ask for. loadAhead deals a list out to two queues and starts each; from
 * then on the arrival callbacks drive requestNext until a queue is empty. The list functions read
 * the language and the selected truck at the moment they are called.
 */
#include "screens/LoadAhead.h"

#include <deque>
#include <memory>

#include "gameplay/GameState.h"
#include "gameplay/Truck.h"
#include "screens/ScreenSupport.h"
#include "tern/base/Director.h"
#include "tern/renderer/TextureCache.h"

namespace screens {

namespace {

using Chain = std::shared_ptr<std::deque<std::string>>;

// Asks for the chain's next picture that is not cached yet; its arrival asks
// for the one after. The chain lives in its pending callback, so it ends with
// the cache that holds it.
void requestNext(const Chain& chain)
{
    tern::Director* director = tern::Director::getInstance();
    tern::TextureCache* cache = director ? director->getTextureCache() : nullptr;
    if (!cache) return;
    while (!chain->empty()) {
        // Copied, because pop_front destroys the string that front refers to.
        const std::string picture = chain->front();
        chain->pop_front();
        // A cached picture brings no callback to continue the chain, so the loop itself moves on
        // to the next name.
        if (cache->getTextureForKey(picture)) continue;
        // The copy of the shared pointer in this callback keeps the queue alive once loadAhead has
        // returned and its own array is gone.
        cache->addImageAsync(
            picture, [chain](tern::Texture2D*) { requestNext(chain); }, kLoadAheadKey);
        return;
    }
}

} // namespace

void loadAhead(const std::vector<std::string>& pictures)
{
    constexpr size_t kChains = 2;
    Chain chains[kChains];
    for (size_t i = 0; i < kChains; ++i)
        chains[i] = std::make_shared<std::deque<std::string>>();
    // Names are dealt in turn: 0, 2 and 4 go to the first chain, 1, 3 and 5 to the second. Names
    // early in a list are therefore requested first.
    for (size_t i = 0; i < pictures.size(); ++i)
        chains[i % kChains]->push_back(pictures[i]);
    // An empty chain returns without a request, so a list of one picture or none needs no special
    // case.
    for (const Chain& chain : chains)
        requestNext(chain);
}

namespace {

// The player's truck as it drives on the menu and in a level, with its exhaust.
void addTruck(std::vector<std::string>& pictures)
{
    // The names are fixed here, so a truck or wheel selected later needs a newly built list.
    const GameState* state = GameState::getInstance();
    pictures.push_back(Truck::truckImage(state->selectedTruck));
    pictures.push_back(Truck::wheelImage(state->selectedWheel));
    pictures.push_back("rearlight.png");
    pictures.push_back("fire.png");
}

} // namespace

std::vector<std::string> mainMenuPictures()
{
    std::vector<std::string> pictures = {
        "background_game.png",
        "foreground_game_0.png",
        "foreground_game_1.png",
        localized("main_title.png"),
        "mainmenu_ground1.png",
        "treesign.png",
        localized("main_challenge.png"),
        localized("main_single.png"),
        localized("main_moregames.png"),
        localized("main_shop.png"),
        "effectOnNormal.png",
        "effectOffNormal.png",
        "accountSetNormal.png",
        "facebookNormal.png",
        "twitterNormal.png",
        "aboutus.png",
        "cloud1.png",
        "cloud2.png",
        "cloud3.png",
        "cloud4.png",
        "cloud5.png",
        "cloud6.png",
    };
    // Added after the fixed names, so the truck's pictures are requested last.
    addTruck(pictures);
    return pictures;
}

std::vector<std::string> chapterPictures()
{
    return {"background_level.png",       "gadget.png", "chapterres.png",
            "chapter_board.png",          "video.png",  "chapter_name_board_1.png",
            localized("garage_back.png"), "digits.png"};
}

std::vector<std::string> levelSelectionPictures()
{
    return {"background_level.png",     "gadget.png", "chapterres.png",
            "chapter_name_board_1.png", "digits.png", localized("garage_back.png")};
}

std::vector<std::string> steeringChoicePictures()
{
    return {"background_level.png", localized("choose_steer.png"), localized("choose_steer_tilt.png"),
            localized("choose_steer_touch.png")};
}

std::vector<std::string> levelPictures()
{
    std::vector<std::string> pictures = {
        "background_game.png",
        "foreground_game_0.png",
        "foreground_game_1.png",
        "terrain1.png",
        "terrain2.png",
        "gadget.png",
        "treesign.png",
        "digits_small.png",
        "brakenotice.png",
        "gasnotice.png",
        "dirt.png",
        "stars.png",
    };
    addTruck(pictures);
    return pictures;
}

} // namespace screens
