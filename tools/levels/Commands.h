// The level tool's subcommands; each returns the process's exit status.
#pragma once

namespace levelrun {

int populationCommand(int argc, char** argv);
int reportCommand(int argc, char** argv);
int searchCommand(int argc, char** argv);
int layoutsCommand(int argc, char** argv);
int traceCommand(int argc, char** argv);
int wheelsCommand(int argc, char** argv);

} // namespace levelrun
