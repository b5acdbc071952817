#ifndef HL_INIT_H
#define HL_INIT_H

// Application start-up and shut-down.

// Start-up: the command line (the printing options end the process here), the
// log ring and the memory reserve, the log file, thread bookkeeping and the
// worker pool.
void MACIBM_init(int argc, const char** argv);
// Shut-down: `full` 1 is the orderly one that also shuts the thread layer down
// (THREAD_shutdown); 0 the short form before a fatal exit. Writes out and
// closes the log.
void MACIBM_finishup(int full);

#endif
