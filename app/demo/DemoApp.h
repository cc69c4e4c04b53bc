// The engine demo program (tern-app --demo): a window (or headless) that
// shows the demo scenes; headless, it saves "demo.png" after two seconds.
//
//     return demo::runDemo();
#pragma once

namespace demo {

// Runs the demo until its window closes (or two seconds headless); the exit status.
int runDemo();

} // namespace demo
