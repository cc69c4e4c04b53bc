// The program's entry point. For now the engine demo (also reachable as
// tern-app --demo once the game starts here).
#include <cstdio>

#include "app/demo/DemoApp.h"
#include "tern/base/Version.h"

int main()
{
    std::printf("%s\n", tern::engineVersion());
    return demo::runDemo();
}
