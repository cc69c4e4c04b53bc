// The "config_file_loaded" event: a loaded settings file reaches the GL
// program cache through the Director's dispatcher, which rebuilds the lit
// programs at its fixed priority; a cache that is gone no longer hears it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/SceneTestSupport.h"
#include "base/TempDirectory.h"
#include "support/GLCallCounter.h"
#include "tern/base/Configuration.h"
#include "tern/base/EventListenerCustom.h"
#include "tern/base/PropertyList.h"
#include "tern/platform/DirectorBridge.h"
#include "tern/renderer/GLProgramCache.h"
#include "tern/renderer/GLProgramState.h"

namespace tern::test {
namespace {

// A settings file with one harmless key (later tests see the same settings).
std::string writeSettings(const TempDirectory& dir)
{
    const ValueMap root{{"metadata", Value(ValueMap{{"version", Value(1)}})},
                        {"data", Value(ValueMap{{"test.marker", Value(7)}})}};
    std::string xml;
    EXPECT_TRUE(valueToPropertyList(Value(root), xml));
    return dir.write("settings.plist", xml);
}

using ConfigReloadTest = DirectorTest;

TEST_F(ConfigReloadTest, LoadingSettingsRebuildsTheLitProgramsAtPriorityMinusOne)
{
    TempDirectory dir;
    const std::string settings = writeSettings(dir);

    // A cache made while the Director exists listens on its dispatcher.
    GLProgramStateCache::destroyInstance();
    GLProgramCache::destroyInstance();
    GLProgramCache* cache = GLProgramCache::getInstance();
    ASSERT_NE(cache, nullptr);
    GLProgram* plain = cache->getGLProgram("ShaderPositionTextureColor");
    const GLuint plainName = plain->getProgram();

    // Neighbours on either side of the cache's priority see the links before and after.
    GLCallCounter calls;
    std::vector<int> linksSeen;
    EventDispatcher* dispatcher = director->getEventDispatcher();
    auto* before = EventListenerCustom::create(
        "config_file_loaded", [&](EventCustom*) { linksSeen.push_back(calls.count("glLinkProgram")); });
    auto* after = EventListenerCustom::create("config_file_loaded",
                                              [&](EventCustom*) { linksSeen.push_back(calls.count("glLinkProgram")); });
    dispatcher->addEventListenerWithFixedPriority(before, -2);
    dispatcher->addEventListenerWithFixedPriority(after, 1);

    ASSERT_TRUE(Configuration::getInstance()->loadConfigFile(settings));
    EXPECT_EQ(Configuration::getInstance()->getValue("test.marker").asInt(), 7);
    EXPECT_EQ(linksSeen, (std::vector<int>{0, 5}));
    EXPECT_EQ(calls.count("glLinkProgram"), 5);
    // Only the five lit programs were rebuilt, and they link again.
    EXPECT_EQ(cache->getGLProgram("ShaderPositionTextureColor"), plain);
    EXPECT_EQ(plain->getProgram(), plainName);
    for (const char* key :
         {"Shader3DPositionNormal", "Shader3DPositionNormalTexture", "Shader3DSkinPositionNormalTexture",
          "Shader3DPositionBumpedNormalTexture", "Shader3DSkinPositionBumpedNormalTexture"}) {
        GLint linked = GL_FALSE;
        glGetProgramiv(cache->getGLProgram(key)->getProgram(), GL_LINK_STATUS, &linked);
        EXPECT_EQ(linked, GL_TRUE) << key;
    }

    // A destroyed cache is no longer called (the sanitizer would see it otherwise).
    GLProgramStateCache::destroyInstance();
    GLProgramCache::destroyInstance();
    calls.reset();
    linksSeen.clear();
    ASSERT_TRUE(Configuration::getInstance()->loadConfigFile(settings));
    EXPECT_EQ(linksSeen, (std::vector<int>{0, 0}));
    EXPECT_EQ(calls.count("glLinkProgram"), 0);
}

TEST_F(ConfigReloadTest, WithoutADirectorLoadingSettingsMakesNone)
{
    TempDirectory dir;
    const std::string settings = writeSettings(dir);
    purge();
    ASSERT_FALSE(directorBridge().dispatchEvent);
    EXPECT_TRUE(Configuration::getInstance()->loadConfigFile(settings));
    EXPECT_FALSE(directorBridge().dispatchEvent) << "a Director was created";
}

} // namespace
} // namespace tern::test
