#pragma once

// The help topics of the help index, "VORIX:Help Index": 27 topic names, then null. The
// windows themselves are objects of their own (HelpIndexWindow, ManualWindow, AboutWindow).
extern const char* const topics[];
