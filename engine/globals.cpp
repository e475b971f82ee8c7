/*
 * Defines the shared network pointer, null until something assigns it.
 */
#include "engine/globals.h"

VORIX* Network = nullptr;
