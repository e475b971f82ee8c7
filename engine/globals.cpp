#include "engine/globals.h"

VORIX* Network = nullptr;
int RECORD_SESSION = 0;
int MaxValue = 45;
void (*report_footer_hook)(const char* text) = nullptr;
