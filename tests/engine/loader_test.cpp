/*
 * Feeds good, malformed, truncated and randomly damaged problem texts to the loader and checks
 * both outcomes. A refused text must return 0, name source, line and reason in load_error and
 * leave the network empty, while an accepted one must give the expected nodes or survive a few
 * cycles. The parameterised suites take their cases from fixture files or inline texts; the later
 * tests cover the memory limit, node order and line counting in long input. A file that cannot be
 * opened is the exception, as it leaves the earlier problem loaded.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "constraints/constraint.h"
#include "engine/variable.h"
#include "engine/vorix.h"
#include "engine_test_util.h"

namespace {

std::string fixture(const std::string& name) {
    return std::string(TEST_FIXTURES) + "/" + name;
}

// A refusal has to undo whatever was built before the bad record, so this looks at the flag, the
// counts, both node lists, the variable array and the graph; the checks are EXPECTs, so one
// failure does not hide the others.
void expect_empty(const VORIX& net) {
    EXPECT_EQ(net.loaded, 0);
    EXPECT_EQ(net.num_variables, 0u);
    EXPECT_EQ(net.num_constraints, 0u);
    EXPECT_TRUE(net.constraints.empty());
    EXPECT_TRUE(net.evolved.empty());
    EXPECT_EQ(net.variables, nullptr);
    EXPECT_EQ(net.connections().variables(), 0u);
}

// After a refusal the same object loads and runs a good problem.
void expect_good_problem_runs(VORIX& net) {
    // ASSERT returns from this helper alone: on a failed load the calling test goes on, though it
    // is already marked as failed.
    ASSERT_EQ(net.read_file(fixture("good/sections_binary_atmost_illegal.csp").c_str()), 1)
        << net.load_error;
    net.random.seed(1);
    net.initiate();
    for (int i = 0; i < 20 && !net.iteration(); ++i) {
    }
    // The fixture has to be solvable within 20 cycles from seed 1; a change in how draws are spent
    // may need another seed here.
    EXPECT_EQ(net.network_violated(), 0);
}

struct BadFile {
    // The name serves three ends: the file's stem under bad/, the suffix of the test's name and
    // the printed value. As a suffix it must be unique and hold just letters, digits and
    // underscores.
    const char* name;
    unsigned long line;
    const char* reason;
};

void PrintTo(const BadFile& c, std::ostream* os) {
    *os << c.name;
}

class MalformedFile : public ::testing::TestWithParam<BadFile> {};

TEST_P(MalformedFile, IsRefusedNamingTheLineAndLeavesTheNetworkEmpty) {
    const BadFile& c = GetParam();
    VORIX net;
    // A problem is loaded first, so the refusal has an earlier network to discard as well as its
    // own half-built one.
    load(net, example_csp());
    const std::string path = fixture(std::string("bad/") + c.name + ".csp");
    testing::internal::CaptureStderr();
    EXPECT_EQ(net.read_file(path.c_str()), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string where = path + ":" + std::to_string(c.line) + ": ";
    // rfind with position 0 can match at index 0 and nowhere else, so this asks whether the
    // message starts with path, line and colon.
    EXPECT_EQ(net.load_error.rfind(where, 0), 0u) << net.load_error;
    EXPECT_NE(net.load_error.find(c.reason), std::string::npos) << net.load_error;
    // Standard error is searched rather than compared whole, since a refused at-most record can
    // also write the node's own report there.
    EXPECT_NE(err.find(net.load_error + "\n"), std::string::npos) << err;
    expect_empty(net);
    expect_good_problem_runs(net);
}

// 4000000000 fits in 32 unsigned bits, so the huge counts are read as numbers and must be refused
// for their size; the header's limit of 16777216 is 2 to the power 24.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, MalformedFile,
    ::testing::Values(
        BadFile{"header_not_numbers", 1, "header"},
        BadFile{"header_too_many_variables", 1, "at most 16777216"},
        BadFile{"variable_record_truncated", 3, "record of variable 1"},
        BadFile{"variable_domain_size_zero", 3, "variable 1: domain size 0"},
        BadFile{"variable_domain_size_huge", 2, "domain size 70000"},
        BadFile{"reserved_non_number", 6, "reserved numbers"},
        BadFile{"matrix_variable_out_of_range", 7, "variable 3 is not below"},
        BadFile{"matrix_same_variable", 7, "itself"},
        BadFile{"matrix_truncated", 9, "matrix section"},
        BadFile{"matrix_non_number", 9, "matrix section"},
        BadFile{"pair_value_out_of_range", 7, "value 2 is not below the domain size 2"},
        BadFile{"pair_same_variable", 7, "itself"},
        BadFile{"pair_variable_out_of_range", 7, "variable 7 is not below"},
        BadFile{"atmost_undeclared_variable", 9, "variable 3 is not below"},
        BadFile{"atmost_no_variables", 7, "no variables"},
        BadFile{"atmost_no_values", 7, "no values"},
        BadFile{"atmost_repeated_value", 9, "repeats the value 1"},
        BadFile{"atmost_repeated_variable", 9, "names variable 1 twice"},
        BadFile{"atmost_value_out_of_range", 9, "value 2 is not below the largest domain size"},
        BadFile{"atmost_huge_count", 7, "4000000000 variables"},
        BadFile{"atmost_truncated", 8, "9010 record"},
        BadFile{"atleast_set_fills_domain", 7, "no value outside"},
        BadFile{"atleast_repeated_value", 9, "repeats the value 1"},
        BadFile{"atleast_repeated_variable", 9, "names variable 2 twice"},
        BadFile{"atleast_least_above_variables", 7, "at least 3 of its 2"},
        BadFile{"atleast_undeclared_variable", 9, "variable 5 is not below"},
        BadFile{"atleast_value_out_of_range", 9, "value 7"},
        BadFile{"atleast_huge_values", 7, "4000000000 values"},
        BadFile{"illegal_arity_zero", 7, "arity 0"},
        BadFile{"illegal_repeated_variable", 9, "names variable 0 twice"},
        BadFile{"illegal_value_out_of_range", 9, "value 5 is not below"},
        BadFile{"illegal_variable_out_of_range", 9, "variable 3 is not below"},
        BadFile{"illegal_huge_arity", 7, "4000000000 labels"},
        BadFile{"illegal_truncated", 9, "9050 record"},
        BadFile{"number_glued_to_a_word", 7,
                "\"1end\": a number glued to other text inside a 9000 record"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Loader, AtMostUndeclaredVariableWritesTheNodesReport) {
    VORIX net;
    testing::internal::CaptureStderr();
    EXPECT_EQ(net.read_file(fixture("bad/atmost_undeclared_variable.csp").c_str()), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Undeclared variable 3 in constraint:\n"), std::string::npos) << err;
}

struct GoodFile {
    const char* name;
    unsigned variables;
    unsigned nodes;
};

void PrintTo(const GoodFile& c, std::ostream* os) {
    *os << c.name;
}

class WellFormedFile : public ::testing::TestWithParam<GoodFile> {};

TEST_P(WellFormedFile, LoadsWithItsNodes) {
    const GoodFile& c = GetParam();
    VORIX net;
    ASSERT_EQ(net.read_file(fixture(std::string("good/") + c.name + ".csp").c_str()), 1)
        << net.load_error;
    EXPECT_EQ(net.loaded, 1);
    EXPECT_EQ(net.num_variables, c.variables);
    EXPECT_EQ(net.num_constraints, c.nodes);
    net.random.seed(1);
    net.initiate();
    net.iteration();
}

// Two matrices on the same pair of variables give two nodes, not one merged node, and a file
// without the end code keeps the two nodes it held.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, WellFormedFile,
    ::testing::Values(GoodFile{"only_header_and_end", 0, 0}, GoodFile{"header_with_words", 3, 1},
                      GoodFile{"matrix_all_allowed", 3, 1},
                      GoodFile{"matrix_twice_same_pair", 3, 2},
                      GoodFile{"unknown_code_then_end", 3, 0}, GoodFile{"no_end_code", 3, 2},
                      GoodFile{"reserved_counted_with_k", 3, 1}, GoodFile{"text_after_end", 3, 1},
                      GoodFile{"word_where_code_expected", 3, 1},
                      GoodFile{"sections_binary_atmost_illegal", 3, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// A number must be followed by white space or the end of the input, wherever it stands: read
// as a shorter number, "1.0" in a matrix would leave ".0" where a section code should be, end
// the sections there and drop every constraint after it.
struct GluedCase {
    const char* name;
    const char* text;
    const char* error;
};

void PrintTo(const GluedCase& c, std::ostream* os) {
    *os << c.name;
}

class GluedNumber : public ::testing::TestWithParam<GluedCase> {};

TEST_P(GluedNumber, IsRefusedWhereItStands) {
    VORIX net;
    std::istringstream in(GetParam().text);
    testing::internal::CaptureStderr();
    EXPECT_EQ(net.read_csp(in, "in"), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(net.load_error, GetParam().error);
    EXPECT_EQ(net.loaded, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Places, GluedNumber,
    ::testing::Values(
        GluedCase{"MatrixEntryWithFraction",
                  "2 1\n2 0 1\n2 0 1\n0 0 0 0\n0 1\n1.0 1\n0 1\n9000 0 0 1 1\n9999\n",
                  "in:6: \"1.0\": a number glued to other text inside a matrix section"},
        GluedCase{"MatrixEntryHex", "2 1\n2 0 1\n2 0 1\n0 0 0 0\n0 1\n0x1 1\n0 1\n9999\n",
                  "in:6: \"0x1\": a number glued to other text inside a matrix section"},
        GluedCase{"MatrixEntryExponent", "2 1\n2 0 1\n2 0 1\n0 0 0 0\n0 1\n1 1e1\n0 1\n9999\n",
                  "in:6: \"1e1\": a number glued to other text inside a matrix section"},
        GluedCase{"Header", "2x 1\n",
                  "in:1: \"2x\": a number glued to other text where the header's two unsigned "
                  "numbers should be"},
        GluedCase{"VariableRecord", "1 1\n2 0 1abc\n0 0\n9999\n",
                  "in:2: \"1abc\": a number glued to other text inside the record of variable 0"},
        GluedCase{"ReservedNumber", "1 1\n1 0\n0 1.0.0\n9999\n",
                  "in:3: \"1.0.0\": a number glued to other text among the reserved numbers"},
        GluedCase{"SectionCode", "2 1\n2 0 1\n2 0 1\n0 0 0 0\n12abc\n",
                  "in:5: \"12abc\": a number glued to other text where a section code should be"},
        GluedCase{"AtMostRecord", "2 1\n2 0 1\n2 0 1\n0 0 0 0\n9010 2 1 1\n0 1;\n1\n9999\n",
                  "in:6: \"1;\": a number glued to other text inside a 9010 record"},
        GluedCase{"IllegalRecord", "2 1\n2 0 1\n2 0 1\n0 0 0 0\n9050 2\n0 0\n1 0,\n9999\n",
                  "in:7: \"0,\": a number glued to other text inside a 9050 record"}),
    [](const auto& info) { return std::string(info.param.name); });

// Reserved numbers are real numbers; a word alone where a section code should be ends the
// sections, as the format allows.
TEST(Loader, RealReservedNumbersAndAWordEndingTheSections) {
    VORIX net;
    // After the four reserved numbers one 9000 record is read; the word end then stops the
    // sections, so the second record is left out and one node remains.
    load(net, "2 1\n2 0 1\n2 0 1\n1.5 -2 1e3 .5\n9000 0 0 1 1\nend 9000 0 1 1 0\n");
    EXPECT_EQ(net.num_constraints, 1u);
}

// A problem that needs more than the memory limit is refused while it is read, saying so.
TEST(Loader, MemoryLimitRefusesBeforeTheMemoryIsTaken) {
    const std::string text = problems::queens(30); // about 12,000 binary nodes
    VORIX net;
    // The limit counts bytes: 1 << 20 is 1048576, the 1 MiB of the message, and 8 << 20 further
    // down lets the same text load into the same object.
    net.max_memory = 1 << 20;
    std::istringstream in(text);
    testing::internal::CaptureStderr();
    EXPECT_EQ(net.read_csp(in, "queens30"), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_NE(net.load_error.find("the problem needs more than 1 MiB, the memory limit ("),
              std::string::npos)
        << net.load_error;
    EXPECT_EQ(net.loaded, 0);
    net.max_memory = 8 << 20;
    load(net, text);
    EXPECT_GT(net.num_constraints, 10000u);
}

// Nodes join the list at its head, so the record read last is visited first: a file with binary,
// at most and illegal records comes out backwards.
TEST(Loader, SectionsAreVisitedInReverseFileOrder) {
    VORIX net;
    ASSERT_EQ(net.read_file(fixture("good/sections_binary_atmost_illegal.csp").c_str()), 1);
    std::vector<std::string> kinds;
    Islist_iter<Constraint> it(net.constraints);
    while (Constraint* c = it())
        kinds.push_back(c->isA());
    EXPECT_EQ(kinds, (std::vector<std::string>{"Illegal", "At Most", "Binary"}));
}

// The at-most node spans variables 0, 1 and 2, which joins each pair both ways and each variable
// with itself; a binary node alone leaves the diagonal unmarked.
TEST(Loader, ExampleAtMostMarksAllPairsAndTheDiagonal) {
    VORIX net;
    load(net, example_csp());
    for (unsigned i = 0; i < 3; ++i)
        for (unsigned j = 0; j < 3; ++j)
            EXPECT_TRUE(net.connections().joined(i, j)) << i << "," << j;
}

// The old problem may be dropped only after the file has opened; this failure, unlike a refused
// text, leaves it and its five nodes in place.
TEST(Loader, UnopenableFileKeepsTheLoadedProblem) {
    VORIX net;
    load(net, example_csp());
    testing::internal::CaptureStderr();
    EXPECT_EQ(net.read_file(fixture("no_such_file.csp").c_str()), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_NE(net.load_error.find("cannot open"), std::string::npos);
    EXPECT_EQ(net.loaded, 1);
    EXPECT_EQ(net.num_constraints, 5u);
}

// Every prefix of a good file either loads or is refused cleanly; none crashes.
TEST(Loader, EveryTruncationIsHandled) {
    const std::string text = example_csp();
    VORIX net;
    testing::internal::CaptureStderr();
    unsigned accepted = 0;
    // The bound is inclusive: length 0 is the empty text and the last round reads the whole file,
    // which must load, so accepted ends above zero.
    for (std::size_t len = 0; len <= text.size(); ++len) {
        std::istringstream in(text.substr(0, len));
        if (net.read_csp(in, "prefix")) {
            ++accepted;
            net.random.seed(1);
            net.initiate();
            net.iteration();
        } else {
            expect_empty(net);
        }
    }
    testing::internal::GetCapturedStderr();
    EXPECT_GT(accepted, 0u);
}

// Random damage to a good file: digits changed, tokens dropped or duplicated. Each damaged
// file is either refused, leaving an empty network and a "damaged:LINE: reason" message, or
// loaded as a network whose tables match its nodes and which runs.
TEST(Loader, DamagedFilesAreRefusedCleanlyOrRun) {
    const std::string text = example_csp();
    VORIX net;
    srand48(99);
    testing::internal::CaptureStderr();
    int refused = 0, loaded = 0;
    for (int round = 0; round < 2000; ++round) {
        std::string damaged = text;
        for (int hit = 0; hit < 3; ++hit) {
            // The position is drawn from the current size because earlier hits may have lengthened
            // or shortened the text; three erasures cannot empty it.
            const std::size_t at = static_cast<std::size_t>(lrand48()) % damaged.size();
            switch (lrand48() % 4) {
            case 0:
                damaged[at] = static_cast<char>('0' + lrand48() % 10);
                break;
            case 1:
                damaged.erase(at, 1);
                break;
            case 2:
                // 4294967295 is the largest 32-bit unsigned value; put inside a number it also
                // makes a larger one, as 9000 split after its 9 becomes 94294967295 followed by
                // 000.
                damaged.insert(at, "4294967295 ");
                break;
            default:
                damaged.insert(at, "9 ");
                break;
            }
        }
        std::istringstream in(damaged);
        if (net.read_csp(in, "damaged")) {
            ++loaded;
            ASSERT_EQ(net.loaded, 1);
            EXPECT_TRUE(net.load_error.empty());
            unsigned attachments = 0, counted = 0;
            Islist_iter<Constraint> it(net.constraints);
            while (Constraint* c = it())
                for (unsigned v = c->get_first_var(); v != END_MARK; v = c->get_next_var())
                    ++attachments;
            for (unsigned v = 0; v < net.num_variables; ++v)
                counted += net.con_count[v];
            // This comparison stands before the cycles, since learning can add evolved nodes to
            // the tables, which the walk over constraints would miss.
            ASSERT_EQ(counted, attachments) << damaged;
            net.initiate();
            for (int i = 0; i < 5; ++i)
                net.iteration();
            EXPECT_EQ(net.cycles, 5u) << damaged;
        } else {
            ++refused;
            expect_empty(net);
            ASSERT_EQ(net.load_error.rfind("damaged:", 0), 0u) << net.load_error;
            // The prefix "damaged:" takes 8 characters, so the search starts at the line number.
            // In "damaged:12: reason" the second colon is at 10 and the number is substr(8, 2);
            // the reason starts at 12, so the size must exceed 12.
            const std::size_t colon = net.load_error.find(':', 8);
            ASSERT_NE(colon, std::string::npos) << net.load_error;
            const std::string line = net.load_error.substr(8, colon - 8);
            EXPECT_FALSE(line.empty());
            EXPECT_EQ(line.find_first_not_of("0123456789"), std::string::npos) << net.load_error;
            EXPECT_GT(net.load_error.size(), colon + 2) << "a reason follows the line";
        }
    }
    testing::internal::GetCapturedStderr();
    // Both outcomes need enough of the 2000 rounds; without these bounds a loader that refused or
    // accepted nearly everything would still pass.
    EXPECT_GT(refused, 100);
    EXPECT_GT(loaded, 20);
}

TEST(Loader, LineNumbersCountAcrossChunks) {
    // A refusal far into a long file: the line is counted across the reader's chunks.
    std::string text = problems::header(2, 2);
    const unsigned padding = 30000;
    for (unsigned i = 0; i < padding; ++i)
        text += "9000 0 0 1 1\n";
    const unsigned long bad_line = 1 + 2 + 4 + padding + 1;
    text += "9000 0 0 1 9\n";
    VORIX net;
    std::istringstream in(text);
    testing::internal::CaptureStderr();
    EXPECT_EQ(net.read_csp(in, "long"), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(net.load_error.rfind("long:" + std::to_string(bad_line) + ": ", 0), 0u)
        << net.load_error;
}

} // namespace
