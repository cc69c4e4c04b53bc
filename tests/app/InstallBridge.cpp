// The game and shell tests run with the shell's command bridge behind the
// game's platform calls, as the program does from its start.
#include <gtest/gtest.h>

#include "app/bridge/CommandBridge.h"

namespace {

class BridgeEnvironment : public ::testing::Environment {
public:
    void SetUp() override { installCommandBridge(); }
    void TearDown() override { setPlatformCalls({}); }
};
const auto* gBridge = ::testing::AddGlobalTestEnvironment(new BridgeEnvironment);

} // namespace
