// The system debugger's output channel: texts for a developer who watches
// the process under a debugger. Without a debugger attached the text goes
// nowhere, as on the original platform; with one (a tracer of the process)
// it goes to standard error.
#ifndef PLATFORM_DEBUGGERCHANNEL_H
#define PLATFORM_DEBUGGERCHANNEL_H

// True when a tracer (debugger) is attached to the process.
bool debuggerAttached();
// Hands the text to the debugger, when one listens. Null is ignored.
void sendToDebugger(const char *text);

#endif
