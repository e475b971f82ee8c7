// SPDX-License-Identifier: MIT
// Explanations in a model's names: each kind of node says what it forbids with the names the
// model gives its variables and values, with no stray commas, bounded in length; and a cell of
// many nodes says how many are violated in good grammar.
#include "display_fixture.h"

#include "display/block_layout.h"
#include "display/named_explanation.h"
#include "display/picking.h"

namespace {

// Variable v is "q[v+1]"; value a is "a+1" (the model counts from 1).
class QueensNames final : public LabelNames {
  public:
    std::string variable(unsigned v) const override { return "q[" + std::to_string(v + 1) + "]"; }
    std::string value(unsigned, unsigned a) const override { return std::to_string(a + 1); }
};

struct ExplanationCase {
    const char* section;
    const char* expected;
};

class NamedExplanation : public DisplayTest,
                         public ::testing::WithParamInterface<ExplanationCase> {};

TEST_P(NamedExplanation, SaysWhatTheNodeForbidsInTheModelsNames) {
    load(csp(4, 4, GetParam().section));
    set_values({0, 1, 2, 3});
    ASSERT_EQ(nodes().size(), 1u);
    EXPECT_EQ(named_explanation(*nodes()[0], QueensNames()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, NamedExplanation,
    ::testing::Values(
        ExplanationCase{"9000 0 2 3 1", "The compound label (q[1] = 3, q[4] = 2) is illegal."},
        ExplanationCase{"9050 3 0 1 2 0 3 3",
                        "The compound label (q[1] = 2, q[3] = 1, q[4] = 4) is illegal."},
        ExplanationCase{"9010 3 2 1 0 1 2 3 0",
                        "At most 1 out of 3 variables q[1], q[2], q[3] can take values from the "
                        "set S={ 4, 1 }."},
        ExplanationCase{"9010 1 3 0 3 0 1 2",
                        "q[4] cannot take a value from the set S={ 1, 2, 3 }."},
        ExplanationCase{"9020 2 1 1 1 2 3",
                        "At least 1 out of 2 variables q[2], q[3] must take values from the set "
                        "S={ 4 }."},
        ExplanationCase{"9030 2 1 5 0 1 0 1 2 3 2 2 0 1 2 3", "q[1] + 2 q[3] = 5 is 1 too low"},
        ExplanationCase{"9040 3 0 1 2", "q[1], q[2], q[3] must all take different values."},
        ExplanationCase{"9060 3 2 0 0 0 1 2 3 1 0 1 2 3 3 0 1 2 3 1 2 0 1",
                        "q[2] = [q[4], 1][q[1]] is 2 too low"},
        ExplanationCase{"9070 3 0 3 0 1 2 3 0 0 1 2 3 1 0 1 2 3",
                        "q[4] = min(q[1], q[2]) is 3 too high"}));

// Through picking: with names the explanation window gets the named sentence; without, the
// node's own sentence by numbers, as a CSP file has it.
class NamedPicks : public DisplayTest {};

TEST_F(NamedPicks, ExplainModeUsesTheNamesWhenTheReporterHasThem) {
    load(csp(4, 4, "9000 0 2 3 1"));
    set_values({0, 1, 2, 3});
    struct Named : RecordedPicks {
        QueensNames names_;
        const LabelNames* names() const override { return &names_; }
    } named;
    EXPECT_EQ(act_on_constraint(*nodes()[0], PickMode::Explain, named), 1);
    ASSERT_EQ(named.explanations.size(), 1u);
    EXPECT_EQ(named.explanations[0], "The compound label (q[1] = 3, q[4] = 2) is illegal.");
    EXPECT_EQ(act_on_constraint(*nodes()[0], PickMode::Explain, picks), 1);
    ASSERT_EQ(picks.explanations.size(), 1u);
    EXPECT_EQ(picks.explanations[0], "The compound label (<0,2><3,1>) is illegal");
}

// A very long scope is cut with "..." within the bound.
TEST_F(NamedPicks, LongExplanationsAreBounded) {
    std::string section = "9010 300 1 1";
    for (unsigned v = 0; v < 300; ++v)
        section += " " + std::to_string(v);
    section += " 0";
    load(csp(300, 2, section));
    set_values(std::vector<unsigned>(300, 1));
    const std::string text = named_explanation(*nodes()[0], QueensNames());
    EXPECT_LE(text.size(), NAMED_EXPLANATION_LIMIT);
    EXPECT_EQ(text.substr(text.size() - 3), "...");
}

// "1 of the 44 constraint nodes in this cell is violated", "2 of ... are violated".
TEST_F(NamedPicks, ACellSaysHowManyAreViolatedInGoodGrammar) {
    for (const unsigned violated : {1u, 2u}) {
        SCOPED_TRACE(violated);
        std::string records;
        for (unsigned i = 0; i < 6000; ++i)
            records += i < violated ? "9000 0 0 1 0\n" : "9000 0 1 1 1\n";
        load(csp(100, 10, records));
        set_values(std::vector<unsigned>(100, 0));
        const ConstraintGrid grid = layout_constraint_grid(840, 6000);
        const ConstraintBlocks b = layout_constraint_blocks(grid, 840, 6000);
        ASSERT_TRUE(b.shown);
        // the records are listed newest first: the violated ones are the last nodes
        const unsigned last_block = b.blocks - 1;
        const CellBox box = constraint_block_box(b, last_block);
        picks = RecordedPicks{};
        ASSERT_EQ(
            pick_constraint(net, surface(), box.left + 1, box.top + 1, PickMode::Explain, picks),
            1);
        ASSERT_EQ(picks.explanations.size(), 1u);
        const std::string expected =
            std::to_string(violated) + " of the " + std::to_string(block_size(b, last_block)) +
            " constraint nodes in this cell " + (violated == 1 ? "is" : "are") + " violated:";
        EXPECT_EQ(picks.explanations[0].substr(0, expected.size()), expected)
            << picks.explanations[0];
        net.clear_csp();
    }
}

} // namespace
