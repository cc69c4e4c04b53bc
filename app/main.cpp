// The program's entry point. For now a small engine program: it prints the
// engine version.
#include <cstdio>

#include "tern/base/Version.h"

int main()
{
    std::printf("%s\n", tern::engineVersion());
    return 0;
}
