#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "tools/convert_xcsp3.h"
#include "support/variable_map.h"
#include "tools_test_util.h"

namespace {

using Assignment = std::map<std::string, int>;

// The constraints of mixed_extension_and_count.xml, written out by hand as the check.
bool satisfies_mixed_fixture(Assignment a) {
    const std::set<std::pair<int, int>> x_q0 = {{-1, 0}, {2, 1}, {2, 2}, {5, 3}};
    const std::set<std::vector<int>> latin = {{1, 2, 3}, {2, 3, 1}, {3, 1, 2}, {1, 1, 1}};
    if (!x_q0.count({a["x"], a["q[0]"]}) || a["x"] == 2) return false;
    for (int i = 0; i < 3; ++i)
        if (a["q[" + std::to_string(i) + "]"] == a["q[" + std::to_string(i + 1) + "]"])
            return false;
    if (!latin.count({a["m[0][0]"], a["m[0][1]"], a["m[1][0]"]})) return false;
    if (a["m[1][1]"] == 1 && a["m[0][0]"] == 1) return false;
    if (a["m[1][1]"] == 3 && a["q[3]"] == 0) return false;
    int small_q = 0, ones = 0;
    for (int i = 0; i < 4; ++i)
        small_q += a["q[" + std::to_string(i) + "]"] <= 1;
    for (const char* m : {"m[0][0]", "m[0][1]", "m[1][0]", "m[1][1]"})
        ones += a[m] == 1;
    return small_q <= 2 && ones >= 1 && a["q[0]"] != 3 && a["q[1]"] != 3;
}

Assignment assignment_of(const std::string& mapped_back) {
    Assignment a;
    std::istringstream in(mapped_back);
    for (std::string name; in >> name;)
        in >> a[name];
    return a;
}

Xcsp3Conversion convert_fixture(const char* name) {
    Xcsp3Conversion c;
    std::string error;
    EXPECT_TRUE(convert_xcsp3(read_whole(fixture(name)), name, c, error)) << error;
    return c;
}

TEST(Xcsp3Conversion, DeclarationsAreRenumberedAndUnaryConstraintsShrinkDomains) {
    const Xcsp3Conversion c = convert_fixture("mixed_extension_and_count.xml");
    ASSERT_EQ(c.map.size(), 9u);
    EXPECT_EQ(c.map[0].name, "x");
    EXPECT_EQ(c.map[0].values, std::vector<std::string>({"-1", "5"})) << "x = 2 is a conflict";
    EXPECT_EQ(c.map[1].name, "q[0]");
    EXPECT_EQ(c.map[6].name, "m[0][1]");
    EXPECT_EQ(c.map[8].values, std::vector<std::string>({"1", "2", "3"}));
    EXPECT_EQ(c.problem.domains, std::vector<unsigned>({2, 4, 4, 4, 4, 3, 3, 3, 3}));

    // x q[0] supports: a matrix over the renumbered values (x -1 -> 0, 5 -> 1).
    ASSERT_EQ(c.problem.matrices.size(), 1u);
    EXPECT_EQ(c.problem.matrices[0].allowed, std::vector<char>({1, 0, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(c.problem.pairs.size(), 3u * 4) << "three groups of four conflicts";
    // 27 - 4 complement tuples, then (1,1,*) gives 4 and (3,*,0) gives 3.
    EXPECT_EQ(c.problem.illegal.size(), 23u + 4 + 3);
    ASSERT_EQ(c.problem.at_most.size(), 2u);
    EXPECT_EQ(c.problem.at_most[0].vals, std::vector<unsigned>({0, 1}));
    EXPECT_EQ(c.problem.at_most[0].bound, 2u);
    EXPECT_EQ(c.problem.at_most[1].vars, std::vector<unsigned>({1, 2}));
    EXPECT_EQ(c.problem.at_most[1].bound, 0u) << "eq 0 is at most 0; its at least 0 always holds";
    ASSERT_EQ(c.problem.at_least.size(), 1u);
    EXPECT_EQ(c.problem.at_least[0].vals, std::vector<unsigned>({0})) << "value 1 of m is number 0";
}

TEST(Xcsp3Conversion, EngineSolutionsMappedBackSatisfyTheOriginalConstraints) {
    const Xcsp3Conversion c = convert_fixture("mixed_extension_and_count.xml");
    VORIX net;
    ASSERT_TRUE(load_problem(net, c.problem)) << net.load_error;
    for (Model model : ALL_MODELS) {
        const std::vector<unsigned> labels = solve(net, model);
        ASSERT_FALSE(labels.empty()) << "model " << model_name(model);
        std::string text, error;
        ASSERT_TRUE(map_back(c.map, labels_string(labels), text, error)) << error;
        EXPECT_TRUE(satisfies_mixed_fixture(assignment_of(text))) << text;
    }
    // And the check is strict: an assignment that breaks one count is caught.
    Assignment bad = {{"x", -1},      {"q[0]", 0},    {"q[1]", 1},    {"q[2]", 0},   {"q[3]", 2},
                      {"m[0][0]", 1}, {"m[0][1]", 2}, {"m[1][0]", 3}, {"m[1][1]", 2}};
    EXPECT_FALSE(satisfies_mixed_fixture(bad));
    bad["q[2]"] = 3;
    EXPECT_TRUE(satisfies_mixed_fixture(bad));
}

std::string instance(const std::string& variables, const std::string& constraints,
                     const std::string& type = "CSP") {
    return "<instance format='XCSP3' type='" + type + "'><variables>" + variables +
           "</variables><constraints>" + constraints + "</constraints></instance>";
}

struct Refusal {
    std::string xml;
    const char* message;
};

TEST(Xcsp3Conversion, EverythingElseIsRefusedByName) {
    const std::string xy = "<var id='x'>0..2</var><var id='y'>0..2</var>";
    const std::string big = "<array id='b' size='[4]'>0..99</array>";
    const Refusal cases[] = {
        {instance(xy, "<intension id='c1'>eq(x,y)</intension>"),
         "t.xml: the constraint <intension id=\"c1\"> is not supported (extension, count, group "
         "and block are)"},
        {instance(xy, "<allDifferent>x y</allDifferent>"),
         "t.xml: the constraint <allDifferent> is not supported (extension, count, group and block "
         "are)"},
        {instance(xy, "", "COP"), "t.xml: instances of type \"COP\" are not supported (CSP is)"},
        {instance("<var id='s' type='symbolic'>a b</var>", ""),
         "t.xml: variable s of type symbolic is not supported (integer variables are)"},
        {instance("<array id='a' size='[2]'><domain for='a[0]'>0 1</domain></array>", ""),
         "t.xml: array a has domains per element (<domain for=...>), not supported"},
        {instance(big, "<extension><list>b[]</list><supports>(1,2,3,4)</supports></extension>"),
         "t.xml: <extension>: the tuples its supports exclude are over a million; too many to "
         "write as illegal records"},
        {instance(xy + "<var id='z'>0..3</var>",
                  "<count id='c'><list>x "
                  "z</list><values>1</values><condition>(le,1)</condition></count>"),
         "t.xml: <count id=\"c\">: its variables x and z have different domains, not supported"},
        {instance(xy,
                  "<count><list>x y</list><values>1</values><condition>(ne,1)</condition></count>"),
         "t.xml: <count>: the operator ne is not supported (lt, le, ge, gt and eq are)"},
        {instance(xy,
                  "<count><list>x y</list><values>1</values><condition>(ge,3)</condition></count>"),
         "t.xml: <count> can never hold, so the instance has no solution"},
        {instance(xy, "<extension><list>x</list><supports>7</supports></extension>"),
         "t.xml: <extension> leaves variable x no value, so the instance has no solution"},
        {instance(xy, "<extension><list>x w</list><conflicts>(0,0)</conflicts></extension>"),
         "t.xml: <extension>: \"w\" is not a declared variable"},
        {instance(xy, "<extension><list>x y</list><conflicts>(0,0,1)</conflicts></extension>"),
         "t.xml: <extension>: a tuple of 3 values for 2 variables"},
        {instance(xy, "<extension><list>x y</list></extension>"),
         "t.xml: <extension> needs exactly one of <supports> and <conflicts>"},
        {"<instance type='CSP'><variables>",
         "t.xml: not well-formed XML at byte 31: Start-end tags mismatch"},
    };
    for (const Refusal& r : cases) {
        Xcsp3Conversion c;
        std::string error;
        EXPECT_FALSE(convert_xcsp3(r.xml, "t.xml", c, error)) << r.xml;
        EXPECT_EQ(error, r.message) << r.xml;
    }
}

TEST(Xcsp3Conversion, RepeatedVariablesAndAlwaysTrueCountsNeedNoRecords) {
    Xcsp3Conversion c;
    std::string error;
    ASSERT_TRUE(convert_xcsp3(
        instance("<var id='x'>0..2</var><var id='y' as='x'/>",
                 "<extension><list>x x y</list><conflicts>(0,1,0)(1,1,2)</conflicts></extension>"
                 "<count id='k'><list>x "
                 "y</list><values>5</values><condition>(lt,1)</condition></count>"),
        "t.xml", c, error))
        << error;
    // (0,1,0) gives x two values and can never apply; (1,1,2) is x=1, y=2.
    ASSERT_EQ(c.problem.pairs.size(), 1u);
    EXPECT_EQ(c.problem.pairs[0].first, (CspLabel{0, 1}));
    EXPECT_EQ(c.problem.pairs[0].second, (CspLabel{1, 2}));
    EXPECT_TRUE(c.problem.at_most.empty());
    ASSERT_EQ(c.notes.size(), 1u);
    EXPECT_EQ(c.notes[0], "<count id=\"k\"> always holds and was left out");
}

} // namespace
