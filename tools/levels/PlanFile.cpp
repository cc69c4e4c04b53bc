#include "PlanFile.h"

#include <cstdio>
#include <fstream>

namespace levelrun {

char pedalLetter(Pedal p) { return p == Pedal::ACCELERATE ? 'A' : p == Pedal::BRAKE ? 'B' : 'N'; }

const char* spinWord(Spin s)
{
    return s == Spin::AUTO ? "auto" : s == Spin::NOSE_UP ? "up" : s == Spin::NOSE_DOWN ? "down" : "-";
}

Spin spinOf(const std::string& word)
{
    return word == "auto" ? Spin::AUTO : word == "up" ? Spin::NOSE_UP : word == "down" ? Spin::NOSE_DOWN : Spin::NONE;
}

Plan readPlan(const std::string& path)
{
    Plan plan;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        int frame = 0;
        char letter = 'A';
        char spin[16] = "-";
        float hold = 0.0f;
        // A held speed's own pedal is the accelerator, as in the generated
        // plans: it is what a late hand gives before its first decision.
        if (std::sscanf(line.c_str(), "%d %c %15s %f", &frame, &letter, spin, &hold) >= 2)
            plan.push_back({frame,
                            letter == 'A' || letter == 'H' ? Pedal::ACCELERATE
                                : letter == 'B'            ? Pedal::BRAKE
                                                           : Pedal::NONE,
                            spinOf(spin), letter == 'H' ? hold : 0.0f});
    }
    return plan;
}

} // namespace levelrun
