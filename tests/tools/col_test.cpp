/*
 * Checks how a graph in "p edge" and "e u v" lines becomes a colouring problem, and how a solution
 * becomes colours again. One test looks at the converted problem in memory, solves it and maps the
 * labels back; another sends the same fixture through the two command-line programs; a table pairs
 * malformed inputs with their messages. Both solving tests end in expect_proper_colouring, which
 * reads the original graph text and not the converted problem, so a mistake in the conversion
 * cannot confirm itself.
 */
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "tools/convert_col.h"
#include "support/variable_map.h"
#include "tools_test_util.h"

namespace {

// The independent check: no edge of the original file has both ends the same colour, and
// every vertex has a colour from 1 to k.
void expect_proper_colouring(const std::string& col_text, const std::string& mapped_back,
                             unsigned colours) {
    std::map<std::string, int> colour;
    std::istringstream lines(mapped_back);
    // The mapped solution is read as pairs of vertex name and colour. Names stay strings, so they
    // match the names in the edge lines without any renumbering.
    for (std::string vertex; lines >> vertex;)
        lines >> colour[vertex];
    std::istringstream in(col_text);
    for (std::string line; std::getline(in, line);) {
        std::istringstream f(line);
        std::string kind, u, v;
        f >> kind;
        if (kind == "p") {
            std::string format;
            unsigned n;
            f >> format >> n;
            // The header's vertex count is compared with the number of coloured vertices, so a
            // vertex without edges that lost its colour is noticed too.
            EXPECT_EQ(colour.size(), n);
        }
        if (kind != "e") continue;
        f >> u >> v;
        // This check must come before the lookups below, because operator[] would insert a missing
        // vertex with colour 0. A failure leaves this function, not the calling test.
        ASSERT_TRUE(colour.count(u) && colour.count(v)) << line;
        EXPECT_NE(colour[u], colour[v]) << "edge " << u << " " << v;
    }
    for (const auto& c : colour) {
        EXPECT_GE(c.second, 1);
        EXPECT_LE(c.second, static_cast<int>(colours));
    }
}

TEST(ColConversion, VerticesBecomeVariablesAndEdgesMatricesWithZeroDiagonals) {
    std::ifstream in(fixture("triangle_with_tail.col"));
    ColConversion c;
    std::string error;
    ASSERT_TRUE(convert_col(in, "triangle_with_tail.col", 3, c, error)) << error;
    EXPECT_EQ(c.problem.domains, std::vector<unsigned>(4, 3));
    ASSERT_EQ(c.problem.matrices.size(), 4u) << "the repeated edge 2 1 is merged";
    ASSERT_EQ(c.notes.size(), 1u);
    EXPECT_NE(c.notes[0].find("1 duplicate edges merged"), std::string::npos);
    // Vertices count from 1 in the file and variables from 0 in the problem: edge 1 2 joins
    // variables 0 and 1, and variable 3 keeps the name "4".
    EXPECT_EQ(c.problem.matrices[0].first, 0u);
    EXPECT_EQ(c.problem.matrices[0].second, 1u);
    // The matrix is stored row by row, three colours by three. The zeros at 0, 4 and 8 are the
    // diagonal, where both ends would have the same colour.
    EXPECT_EQ(c.problem.matrices[0].allowed, std::vector<char>({0, 1, 1, 1, 0, 1, 1, 1, 0}));
    ASSERT_EQ(c.map.size(), 4u);
    EXPECT_EQ(c.map[3].name, "4");
    EXPECT_EQ(c.map[3].values, std::vector<std::string>({"1", "2", "3"}));

    VORIX net;
    ASSERT_TRUE(load_problem(net, c.problem)) << net.load_error;
    EXPECT_EQ(net.num_variables, 4u);
    EXPECT_EQ(net.num_constraints, 4u * 3); // one binary node per forbidden pair
    const std::vector<unsigned> labels = solve(net);
    ASSERT_FALSE(labels.empty());
    std::string text;
    ASSERT_TRUE(map_back(c.map, labels_string(labels), text, error)) << error;
    expect_proper_colouring(read_whole(fixture("triangle_with_tail.col")), text, 3);
}

// The text is converted under the name x.col, and the message is the whole expected error,
// including the file name and line.
struct BadCol {
    const char* text;
    const char* message;
};

TEST(ColConversion, FilesOutsideTheFormatOrWithoutAnyColouringAreRefusedWithTheLine) {
    // Vertex 0 and vertex 5 test both ends of the range 1 to 4. The last case has no line to blame
    // for the missing header, so the error carries the number of the last line read.
    const BadCol cases[] = {
        {"p edge 3 2\ne 1 2\ne 2 2\n",
         "x.col:3: vertex 2 is joined to itself, so no colouring exists"},
        {"c no header yet\ne 1 2\n", "x.col:2: an edge before the \"p edge N M\" line"},
        {"p edge 4 1\ne 0 2\n", "x.col:2: expected \"e u v\" with vertices from 1 to 4"},
        {"p edge 4 1\ne 1 5\n", "x.col:2: expected \"e u v\" with vertices from 1 to 4"},
        {"p edge 4 1\ne 1\n", "x.col:2: expected \"e u v\" with vertices from 1 to 4"},
        {"p edge 4 1\nn 1 5\n", "x.col:2: a line of unknown kind \"n\""},
        {"p cnf 4 1\n", "x.col:1: expected \"p edge N M\""},
        {"p edge 2 1\np edge 2 1\n", "x.col:2: a second \"p\" line"},
        {"c only a comment\n", "x.col:1: no \"p edge N M\" line"},
    };
    for (const BadCol& bad : cases) {
        std::istringstream in(bad.text);
        ColConversion c;
        std::string error;
        EXPECT_FALSE(convert_col(in, "x.col", 3, c, error)) << bad.text;
        EXPECT_EQ(error, bad.message);
    }
}

// The whole road a user takes: convert, solve with vorix-batch, read the solution back.
TEST(ColConversion, ConvertSolveAndMapBackFromTheCommandLine) {
    const std::string csp = scratch("triangle.csp");
    const Outcome conv = run_command(std::string(CSPCONV) + " --from col --colours 3 " +
                                     fixture("triangle_with_tail.col") + " -o " + csp);
    ASSERT_EQ(conv.status, 0) << conv.err;
    // The note about merged edges goes to standard error even though the conversion succeeds with
    // status 0.
    EXPECT_NE(conv.err.find("duplicate edges merged"), std::string::npos);
    const Outcome solved = run_command(std::string(VORIX_BATCH) + " --model sideways " + csp);
    ASSERT_EQ(solved.out.rfind("solved=1 ", 0), 0u) << solved.out;
    // The 7 is the length of "labels=". The rest still ends with the newline of the output line,
    // which is cut off below before the labels are quoted for the shell.
    const std::string labels = solved.out.substr(solved.out.find("labels=") + 7);
    const Outcome back =
        run_command(std::string(CSPCONV) + " --map-back " + csp + ".map --labels \"" +
                    labels.substr(0, labels.size() - 1) + "\"");
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(lines_of(back.out).size(), 4u);
    expect_proper_colouring(read_whole(fixture("triangle_with_tail.col")), back.out, 3);

    const Outcome loop = run_command(std::string(CSPCONV) + " --from col --colours 3 " +
                                     fixture("self_loop.col") + " -o " + csp + ".loop");
    // A graph that cannot be coloured is a conversion failure with status 1, reported with the
    // line of the loop.
    EXPECT_EQ(loop.status, 1);
    EXPECT_NE(loop.err.find("self_loop.col:3: vertex 2 is joined to itself"), std::string::npos);
    std::remove(csp.c_str());
    std::remove((csp + ".map").c_str());
}

} // namespace
