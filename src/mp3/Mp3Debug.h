#pragma once

// Breaks into the debugger when one is attached and goes on; without a debugger it only
// counts the call (a break with nobody to catch it would end the process).
void Mp3DebugBreak();
unsigned Mp3DebugBreakCount();
