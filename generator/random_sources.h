// The two random sources of a generation, held by the generation instead of the C library, so
// that generations never draw from each other's sequences. Each gives, seed for seed, the
// numbers of the C library routine it stands for.
#pragma once

#include <cstdint>

// drand48 and srand48: the 48-bit linear congruential generator, as a fraction in [0, 1).
class Random48 {
  public:
    void seed(long seed); // srand48: only the seed's low 32 bits count
    double next();        // drand48

  private:
    unsigned short state_[3] = {0x330E, 0, 0}; // X, low 16 bits first
};

// rand and srand: the C library's additive feedback generator (degree 31, separation 3), whose
// state is 31 words; a number from 0 to 2^31 - 1.
class AdditiveRandom {
  public:
    AdditiveRandom() { seed(1); } // rand before any srand
    void seed(unsigned seed);     // srand
    int next();                   // rand

  private:
    static constexpr int degree = 31;
    static constexpr int separation = 3;
    std::uint32_t table_[degree];
    int front_ = separation; // the word that takes the sum
    int rear_ = 0;           // the word added to it
};
