/*
 * Loads the same problem by two routes, as a file's text and as a CspProblem in memory, and
 * compares the resulting networks through one text that holds the nodes in list order and the
 * outcome of a seeded run. The second half feeds load a series of invalid problems and expects the
 * exact message and an empty network.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "constraints/constraint.h"
#include "engine/csp_problem.h"
#include "engine/csp_reader.h"
#include "engine/variable.h"
#include "engine/vorix.h"
#include "engine_test_util.h"

namespace {

// The network as a text: its nodes in list order, then the labels of a seeded run.
std::string network_text(VORIX& net) {
    std::ostringstream out;
    out << net.num_variables << " variables, " << net.num_constraints << " nodes\n";
    Islist_iter<Constraint> next(net.constraints);
    while (const Constraint* c = next())
        out << *c << "\n";
    // Without the same seed the two networks could start from different values, and their texts
    // could differ although the nodes agree.
    net.random.seed(5);
    net.initiate();
    // The run ends at the first cycle that returns 1 or after 30 cycles, so a problem without a
    // solution still yields a text.
    for (int i = 0; i < 30 && !net.iteration(); ++i) {
    }
    for (unsigned v = 0; v < net.num_variables; ++v)
        out << net.variables[v]->value << ' ';
    out << "| " << net.cycles << " cycles, energy " << net.network_energy();
    return out.str();
}

// Kinds interleaved, as a file may hold them: the order of the list follows the file.
const std::string INTERLEAVED = csp({2, 2, 3, 2},
                                    "9000 1 0 2 1\n0 1\n1 0\n0 1\n9050 2\n0 0\n3 1\n"
                                    "9010 3 1 1\n0 1 2\n1\n2 3\n1 0\n1 1\n0 1\n"
                                    "9020 2 1 1\n1 3\n0\n9000 0 1 3 0\n9999\n");

TEST(LoadProblem, AProblemReadFromAFileLoadsAsTheFileDoes) {
    VORIX from_file;
    load(from_file, INTERLEAVED);
    CspProblem problem;
    CspReadError error;
    ASSERT_TRUE(read_csp_problem(INTERLEAVED.data(), INTERLEAVED.size(), ~0ull, problem, error))
        << error.line << ": " << error.reason;
    VORIX from_problem;
    ASSERT_EQ(from_problem.load(problem), 1) << from_problem.load_error;
    EXPECT_EQ(network_text(from_problem), network_text(from_file));
}

// The order field stays empty, so the records are expected by kind: matrices, pairs, illegal sets,
// at most, at least, which is how the text below lists them.
TEST(LoadProblem, WithoutAnOrderTheKindsComeAsTheWriterWritesThem) {
    CspProblem p;
    p.domains = {2, 2, 3};
    p.matrices.push_back({0, 1, {1, 0, 0, 1}});
    p.pairs.push_back({CspLabel{1, 0}, CspLabel{2, 2}});
    p.illegal.push_back({CspLabel{0, 1}, CspLabel{2, 0}});
    p.at_most.push_back({{0, 1, 2}, {1}, 1});
    p.at_least.push_back({{0, 2}, {0}, 1});
    VORIX from_problem;
    ASSERT_EQ(from_problem.load(p), 1) << from_problem.load_error;
    VORIX from_file;
    load(from_file, csp({2, 2, 3}, "0 1\n1 0\n0 1\n9000 1 0 2 2\n9050 2\n0 1\n2 0\n"
                                   "9010 3 1 1\n0 1 2\n1\n9020 2 1 1\n0 2\n0\n9999\n"));
    EXPECT_EQ(network_text(from_problem), network_text(from_file));
}

struct BadProblem {
    const char* name;
    CspProblem problem;
    // Compared with the whole of load_error, so a change of wording in the loader has to be
    // repeated here.
    const char* message;
};

// GoogleTest finds this overload through the argument's namespace and prints the name in place of
// the object's bytes.
void PrintTo(const BadProblem& c, std::ostream* os) {
    *os << c.name;
}

class BadProblemInMemory : public ::testing::TestWithParam<BadProblem> {};

TEST_P(BadProblemInMemory, IsRefusedAsItsFileWouldBeAndLeavesTheNetworkEmpty) {
    VORIX net;
    testing::internal::CaptureStderr();
    EXPECT_EQ(net.load(GetParam().problem, "model"), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(net.load_error, GetParam().message);
    EXPECT_EQ(net.loaded, 0);
    EXPECT_EQ(net.num_constraints, 0u);
}

// Builds a problem inside one expression, as the list of cases needs; add is a plain function
// pointer, so the lambdas passed to it cannot capture.
CspProblem with(std::vector<unsigned> domains, void (*add)(CspProblem&)) {
    CspProblem p;
    p.domains = std::move(domains);
    add(p);
    return p;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadProblemInMemory,
    ::testing::Values(
        BadProblem{"DomainZero", with({2, 0}, [](CspProblem&) {}),
                   "model: variable 1: domain size 0"},
        BadProblem{"PairValueOutOfRange",
                   with({2, 2}, [](CspProblem& p) { p.pairs.push_back({{0, 2}, {1, 0}}); }),
                   "model: record 9000: value 2 is not below the domain size 2 of variable 0"},
        BadProblem{"MatrixOfTheWrongSize",
                   with({2, 2}, [](CspProblem& p) { p.matrices.push_back({0, 1, {1, 0, 1}}); }),
                   "model: matrix section 0 1 holds 3 cells; its domains make 4"},
        BadProblem{"IllegalRepeatsAVariable",
                   with({2, 2},
                        [](CspProblem& p) { p.illegal.push_back({{0, 1}, {0, 0}}); }),
                   "model: record 9050 names variable 0 twice"},
        BadProblem{"OrderMissesARecord",
                   with({2, 2},
                        [](CspProblem& p) {
                            p.pairs.push_back({{0, 1}, {1, 0}});
                            // The order announces one matrix record, kind 0 in the message, while
                            // the problem holds a pair and no matrix, so the counts disagree.
                            p.order.push_back(CspProblem::Record::Matrix);
                        }),
                   "model: the record order names 1 records of kind 0; the problem holds 0"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
