#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "engine/vorix.h"
#include "engine_test_util.h"

// Counts the allocations of this test program while counting is on.
namespace {
bool counting = false;
long allocations = 0;
} // namespace

void* operator new(std::size_t size) {
    if (counting) ++allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

// Evolved nodes come from the pool, but their label arrays are allocated: the
// Evolutionary model is measured on the cycles that do not learn.
TEST(Cycle, AllocatesNothing) {
    for (int model = 0; model < 3; ++model) {
        VORIX net;
        load(net, problems::colouring(40, 120, 4, 7));
        net.model = static_cast<Model>(model);
        net.random.seed(2);
        net.initiate();
        allocations = 0;
        long cycles_without_learning = 0;
        for (int i = 0; i < 200; ++i) {
            const long before = allocations;
            counting = true;
            const int solved = net.iteration();
            counting = false;
            if (model != 2 || net.weights_changed == 0) {
                EXPECT_EQ(allocations, before) << "model " << model;
                ++cycles_without_learning;
            }
            if (solved) net.initiate();
        }
        EXPECT_GT(cycles_without_learning, 0);
    }
}

} // namespace
