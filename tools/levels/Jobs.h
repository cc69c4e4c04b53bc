// Work spread over processes: the Director is one per process, so the level
// tools run their levels in forked workers, each with its own headless game.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace levelrun {

// Runs work(task) for every task 0..count-1 in jobs processes (in this one
// when jobs is 1); setUp runs once in each worker before its first task.
// Returns each task's text, in task order. The text must hold no newline
// other than its own lines' ends; a line of the text is passed on whole.
std::vector<std::string> runJobs(int jobs, int count, const std::function<bool()>& setUp,
                                 const std::function<std::string(int task)>& work);

} // namespace levelrun
