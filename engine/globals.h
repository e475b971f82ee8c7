#pragma once

class VORIX;

extern VORIX* Network;            // the one network object of the program
extern int RECORD_SESSION;        // 1 while the Record option is on: a report record per cycle
extern int MaxValue;              // energy at the top of the progress chart's scale

// Set by the window layer to show a text in the main window's right footer (the report
// file's name); null in programs without windows.
extern void (*report_footer_hook)(const char* text);
