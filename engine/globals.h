#pragma once

class VORIX;

extern VORIX* Network;            // the one network object of the program
