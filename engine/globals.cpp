#include "engine/globals.h"

VORIX* Network = nullptr;
EnergyRing* EnergyValues = nullptr;
int RECORD_SESSION = 0;
int MaxValue = 45;
