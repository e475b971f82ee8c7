/*
 * Checks the text format of constraint problems in both directions, and the two formats built
 * around it: the MiniZinc model and the variable map. read_text and written wrap the reader and
 * the writer, so a test can go from text to a CspProblem and back and compare strings. The round
 * trip and the full MiniZinc model share one small example; the other tests build a problem by
 * hand or feed tables of malformed text, each paired with its exact error.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "tools/convert_mzn.h"
#include "support/csp_problem.h"
#include "support/variable_map.h"
#include "tools_test_util.h"

namespace {

// The example of the file format: five nodes of every kind over three variables.
const char* const EXAMPLE =
    "3 2\n2 0 1\n2 0 1\n2 0 1\n0 0 0\n0 0 0 0 0 0\n0 1\n1 0\n0 1\n"
    "9000 1 0 2 1\n9010 3 1 1\n0 1 2\n1\n9050 2\n0 0\n2 0\n9020 2 1 1\n0 2\n0\n9999\n";

// A failed read is recorded but does not stop the test, and the problem is returned as the reader
// left it. Callers assert a size before they index into it.
CspProblem read_text(const std::string& text) {
    std::istringstream in(text);
    CspProblem p;
    std::string error;
    EXPECT_TRUE(read_csp_text(in, "t.csp", p, error)) << error;
    return p;
}

std::string written(const CspProblem& p) {
    std::ostringstream out;
    write_csp(out, p);
    return out.str();
}

TEST(CspProblem, WrittenFilesReadBackTheSameAndLoadInTheEngine) {
    const CspProblem p = read_text(EXAMPLE);
    ASSERT_EQ(p.matrices.size(), 1u);
    // The section "0 1" has the rows "1 0" and "0 1", stored one after the other, so the two
    // variables must have equal values.
    EXPECT_EQ(p.matrices[0].allowed, std::vector<char>({1, 0, 0, 1}));
    EXPECT_EQ(p.pairs.size(), 1u);
    EXPECT_EQ(p.illegal.size(), 1u);
    // Record 9010 reads as 3 variables, 1 value and bound 1, followed by the variables 0 1 2 and
    // the value 1. Record 9020 has the same layout for at least.
    EXPECT_EQ(p.at_most[0].bound, 1u);
    EXPECT_EQ(p.at_least[0].vars, std::vector<unsigned>({0, 2}));

    const std::string text = written(p);
    EXPECT_EQ(text.substr(0, 31), "3 2\n\n2 0 1 \n2 0 1 \n2 0 1 \n\n0\n0\n")
        << "laid out as mkprob lays it";
    // Writing what was read back gives the same text, so comparing strings stands in for comparing
    // the problems field by field.
    EXPECT_EQ(written(read_text(text)), text);
    VORIX net;
    ASSERT_TRUE(load_problem(net, p)) << net.load_error;
    // The six are the two zeros of the matrix, the forbidden pair, the at-most and at-least
    // records, and the illegal combination.
    EXPECT_EQ(net.num_constraints, 6u);
}

TEST(CspProblem, MatricesOfVariablesFrom9000AreTransposedOrWrittenAsPairs) {
    CspProblem p;
    // Variables run from 0 to 9001, so two of them have numbers that would read as a record code
    // at the start of a matrix section.
    p.domains.assign(9002, 1);
    p.domains[3] = 2;
    // Variable 9001 cannot open a section, so the 1 by 2 matrix is written the other way round, as
    // section "3 9001" with two rows of one entry.
    p.matrices.push_back({9001, 3, {1, 0}});
    // Neither variable of this matrix is below 9000, so transposing cannot help. Its single zero
    // is written as a 9000 record, which forbids value 0 of both together.
    p.matrices.push_back({9000, 9001, {0}});
    const std::string text = written(p);
    EXPECT_NE(text.find("\n3 9001\n 1\n 0\n9000 9000 0 9001 0\n9999\n"), std::string::npos);
    const CspProblem back = read_text(text);
    ASSERT_EQ(back.matrices.size(), 1u);
    EXPECT_EQ(back.matrices[0].first, 3u);
    EXPECT_EQ(back.pairs.size(), 1u);
}

struct BadFile {
    const char* text;
    const char* message;
};

TEST(CspProblem, FilesOutsideTheFormatAreRefusedWithTheLine) {
    const BadFile cases[] = {
        {"", "t.csp:1: the header does not start with two unsigned numbers"},
        {"x 1\n", "t.csp:1: the header does not start with two unsigned numbers"},
        {"2 1\n2 0 1\n",
         "t.csp:3: the input ends or holds a non-number inside the record of variable 1"},
        {"1 1\n0\n", "t.csp:2: variable 0: domain size 0"},
        {"2 1\n2 0 1\n2 0 1\n0 0 0 0\n0 2\n1 1\n1 1\n",
         "t.csp:5: matrix section 0 2: variable 2 is not below the number of variables 2"},
        {"2 1\n2 0 1\n2 0 1\n0 0 0 0\n0 1\n1 1\n1\n",
         "t.csp:8: the input ends or holds a non-number inside a matrix section"},
        {"2 1\n2 0 1\n2 0 1\n0 0 0 0\n9000 0 2 1 0\n",
         "t.csp:5: record 9000: value 2 is not below the domain size 2 of variable 0"},
        {"2 1\n2 0 1\n2 0 1\n0 0 0 0\n9020 2 1 1\n0 5\n1\n",
         "t.csp:7: record 9020: variable 5 is not below the number of variables 2"},
        {"2 1\n2 0 1\n2 0 1\n0 0 0\n",
         "t.csp:5: the input ends or holds a non-number among the reserved numbers"},
    };
    for (const BadFile& bad : cases) {
        std::istringstream in(bad.text);
        CspProblem p;
        std::string error;
        EXPECT_FALSE(read_csp_text(in, "t.csp", p, error)) << bad.text;
        EXPECT_EQ(error, bad.message);
    }
}

TEST(MiniZinc, EveryRecordBecomesAConstraintAndASolutionIsFixed) {
    const CspProblem p = read_text(EXAMPLE);
    std::vector<unsigned> solution;
    std::string error;
    ASSERT_TRUE(parse_solution("1 1 0", p, solution, error)) << error;
    std::ostringstream out;
    write_minizinc(out, p, "example.csp", &solution);
    const std::vector<std::string> lines = lines_of(out.str());
    const std::vector<std::string> expected = {
        "% example.csp as a MiniZinc model (written by cspconv)",
        "int: n = 3;",
        "array[0..n-1] of var 0..1: x;",
        "constraint not (x[0] = 0 /\\ x[1] = 1);",
        "constraint not (x[0] = 1 /\\ x[1] = 0);",
        "constraint not (x[1] = 0 /\\ x[2] = 1);",
        "constraint sum([bool2int(x[i] in {1}) | i in [0, 1, 2]]) <= 1;",
        "constraint sum([bool2int(x[i] in {0}) | i in [0, 2]]) >= 1;",
        "constraint not (x[0] = 0 /\\ x[2] = 0);",
        "% the solution to check",
        "constraint x[0] = 1;",
        "constraint x[1] = 1;",
        "constraint x[2] = 0;",
        "solve satisfy;",
        "output [\"labels=\", join(\" \", [show(x[i]) | i in 0..n-1]), \"\\n\"];",
    };
    EXPECT_EQ(lines, expected);

    // The three strings have too few labels, a value outside a domain of two, and a non-number.
    // The error checked afterwards is the one left by the last of them.
    for (const char* bad : {"1 1", "1 1 2", "1 x 0"})
        EXPECT_FALSE(parse_solution(bad, p, solution, error)) << bad;
    EXPECT_EQ(error, "label \"x\" is not a value number");
}

TEST(MiniZinc, SmallerDomainsAreBoundedOneByOne) {
    CspProblem p;
    // The array takes its bound from the largest domain, 0..2, so variable 1 with its single value
    // needs a constraint of its own.
    p.domains = {3, 1};
    std::ostringstream out;
    write_minizinc(out, p, "d.csp", nullptr);
    EXPECT_NE(out.str().find("array[0..n-1] of var 0..2: x;\nconstraint x[1] <= 0;\n"),
              std::string::npos)
        << out.str();
}

TEST(VariableMap, SolutionsReadBackByNameAndBadLabelsAreRefused) {
    const VariableMap map = {{"x", {"-1", "5"}}, {"q[0]", {"0", "1", "2"}}};
    std::ostringstream out;
    write_map(out, map);
    EXPECT_EQ(out.str(), "0 x -1 5\n1 q[0] 0 1 2\n");
    std::istringstream in(out.str());
    VariableMap back;
    std::string error, text;
    ASSERT_TRUE(read_map(in, "m.map", back, error)) << error;
    // Labels are positions in the value list, not values: "1 2" picks the second value of x, 5,
    // and the third of q[0], 2.
    ASSERT_TRUE(map_back(back, "1 2", text, error)) << error;
    EXPECT_EQ(text, "x 5\nq[0] 2\n");

    // Label 2 is one past the end for x, which has labels 0 and 1. The text "-1" is a value of x
    // but still not a label.
    const std::pair<const char*, const char*> bad_labels[] = {
        {"1", "the map has 2 variables, but 1 labels were given"},
        {"2 0", "label 2 of variable x is outside its 2 values"},
        {"1 -1", "label \"-1\" is not a value number"},
    };
    for (const auto& bad : bad_labels) {
        EXPECT_FALSE(map_back(back, bad.first, text, error));
        EXPECT_EQ(error, bad.second);
    }
    // The map lines must be numbered from 0 in order, so a file that starts at 1 is refused at its
    // first line.
    std::istringstream wrong_order("1 x 0 1\n");
    EXPECT_FALSE(read_map(wrong_order, "m.map", back, error));
    EXPECT_EQ(error, "m.map:1: expected variable 0 and its name");
}

} // namespace
