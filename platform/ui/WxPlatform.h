#pragma once
// Ties the platform's stand-ins to the running wx application: the screen
// facts come from wx's display, and the main message queue is pumped on the
// event loop whenever something is posted to it.

#include "platform/MessageTarget.h"

namespace talvorn {

// Installs the screen query over wxDisplay (the primary display).
void InstallWxScreenQuery();
// Makes every post to the queue schedule a pump on the event loop (through
// CallAfter, safe from any thread). Call on the user-interface thread after
// the wx application exists; DetachMessageQueueFromEventLoop undoes it.
void AttachMessageQueueToEventLoop(CMessageQueue& queue = CMessageQueue::Main());
void DetachMessageQueueFromEventLoop(CMessageQueue& queue = CMessageQueue::Main());

} // namespace talvorn
