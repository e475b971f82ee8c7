#pragma once

// The help topics of the help index, "VORIX:Help Index": 27 topic names, then null. The
// windows themselves (explanation, help index, manual, about) belong to VorixApp.
extern const char* const topics[];
