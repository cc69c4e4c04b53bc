// TourProfile: while it lives, the game keeps its files (the progress, the
// recorded runs, the account's session) in a fresh folder of its own, so the
// headless tour plays as a new player and never touches the player's files.
//
//     TourProfile profile;          // the writable path is now a new, empty folder
//     ...                           // the tour plays
//                                   // gone: the folder is removed, the path restored
#pragma once

#include <string>

class TourProfile {
public:
    TourProfile();
    ~TourProfile();
    TourProfile(const TourProfile&) = delete;
    TourProfile& operator=(const TourProfile&) = delete;

    // The folder in use, ending with "/"; empty when none could be made (the
    // writable path is then left alone: the tour must not run).
    const std::string& folder() const { return _folder; }

private:
    std::string _folder;
    std::string _previous;
};
