#pragma once

class VORIX;

// Ring buffer of the energy after each cycle; the progress chart draws it.
struct EnergyRing {
    int* values;      // the samples
    unsigned count;   // where the next sample goes; back to 0 when it reaches size
    unsigned size;    // number of samples the ring holds (100)

    void append(int e) {
        values[count] = e;
        if (++count >= size) count = 0;
    }
    void reset() { count = 0; }
};

extern VORIX* Network;            // the one network object of the program
extern EnergyRing* EnergyValues;  // energy samples of the current run
extern int RECORD_SESSION;        // 1 while the Record option is on (the network has its own copy)
extern int MaxValue;              // energy at the top of the progress chart's scale
