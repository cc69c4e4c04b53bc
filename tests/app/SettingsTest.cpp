// Settings: defaults, the user's override file, bad files.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "app/settings/Settings.h"

TEST(SettingsTest, TheUsersFileOverridesTheDefaultsKeyByKey)
{
    const std::string path = testing::TempDir() + "/tern-settings-test.json";
    // The temporary stream closes at the end of the statement, so the file is complete before load
    // reads it.
    std::ofstream(path) << R"({"backend.server": "https://play.example/parse", "ads.gdt.fill": 0.5, "x": [1]})";
    Settings settings;
    ASSERT_TRUE(settings.load(R"({"backend.server": "", "backend.app_id": "abc", "ads.gdt.fill": "1"})", path));
    EXPECT_EQ(settings.get("backend.server"), "https://play.example/parse");
    EXPECT_EQ(settings.get("backend.app_id"), "abc");
    // The number 0.5 replaces the default text "1" and is handed out as text.
    EXPECT_EQ(settings.get("ads.gdt.fill"), "0.5");
    EXPECT_EQ(settings.get("x", "none"), "none"); // neither text nor number
    EXPECT_EQ(settings.get("missing", "fallback"), "fallback");

    // An unreadable user file is ignored and the defaults stand, whereas defaults that are not an
    // object make load fail.
    std::ofstream(path) << "not json";
    ASSERT_TRUE(settings.load(R"({"a": "1"})", path));
    EXPECT_EQ(settings.get("a"), "1");
    EXPECT_FALSE(settings.load("[]", ""));
    std::remove(path.c_str());
}
