// The texts the nodes produce: written forms (with the backspace after each list's trailing
// comma), explanations (cut at the caller's capacity) and error reports.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "constraints/atleast.h"
#include "constraints/atmost.h"
#include "constraints/binary.h"
#include "constraints/illegal.h"
#include "label_nodes.h"

namespace {

// Checks the texts that four kinds of constraint node produce. Each Node pairs a factory with the
// record that operator>> reads, and build() runs the two in that order, so a test gets a loaded
// node. The suite Texts compares the written form and the explanation, while Errors captures
// stderr around error() and also checks its result. A separate test loads a node over 200
// variables to check how a long text is cut.
struct Node {
    const char* name;
    std::function<std::unique_ptr<Constraint>(const LabelNodes&)> make;
    std::string record;
};

// All nodes live over four variables with domains of 5.
const Node kBinary{"binary",
                   [](const LabelNodes&) { return std::make_unique<BinaryC>(4, 0, 7, 2); }, ""};
// The record holds the three variables 0 1 2 and then the two values 3 4; the last constructor
// argument, 1, is the limit that the texts show.
const Node kAtMost{"atmost",
                   [](const LabelNodes& n) { return std::make_unique<AtMostC>(n.size(), 3, 2, 1); },
                   "0 1 2 3 4"};
// Variables 0 2 3, then values 4 1. The written form adds the equivalent at-most: 3 - 2 = 1
// variable may take a value outside {4,1}, which in a domain of 5 leaves {0,2,3}. That this equals
// the variable list is a coincidence of the numbers.
const Node kAtLeast{
    "atleast",
    [](const LabelNodes& n) { return std::make_unique<AtLeastC>(n.table(), n.size(), 3, 2, 2); },
    "0 2 3  4 1"};
// The record is read as pairs of variable and value: 0 1, 2 0 and 3 3 give <0,1>, <2,0> and <3,3>.
const Node kIllegal{"illegal", [](const LabelNodes&) { return std::make_unique<IllegalC>(3); },
                    "0 1 2 0 3 3"};

std::unique_ptr<Constraint> build(const Node& n, const LabelNodes& nodes) {
    std::unique_ptr<Constraint> node = n.make(nodes);
    // The binary node has an empty record: its labels <4,0> and <7,2> come from the constructor
    // arguments alone.
    std::istringstream in(n.record);
    in >> *node;
    return node;
}

struct TextCase {
    const Node* node;
    std::string written;
    std::string explanation;
};

// GoogleTest uses this operator to print the parameter, so a failure names the node instead of
// dumping the bytes of the struct.
std::ostream& operator<<(std::ostream& out, const TextCase& c) {
    return out << c.node->name;
}

class Texts : public testing::TestWithParam<TextCase> {
  protected:
    LabelNodes nodes{{5, 5, 5, 5}};
};

TEST_P(Texts, WrittenFormAndExplanation) {
    const TextCase& c = GetParam();
    std::unique_ptr<Constraint> node = build(*c.node, nodes);
    std::ostringstream out;
    out << *node;
    EXPECT_EQ(out.str(), c.written);
    char text[504];
    node->explain_violation(text, sizeof text);
    EXPECT_EQ(std::string(text), c.explanation);
}

// The text is cut at the capacity: nothing is written past it and the cut text is a prefix.
TEST_P(Texts, ExplanationIsCutAtTheCapacity) {
    const TextCase& c = GetParam();
    std::unique_ptr<Constraint> node = build(*c.node, nodes);
    // Capacity 1 leaves room for the terminator only, 2 for "T" or "A". The explanation's own size
    // loses its last character, and one more holds it whole.
    for (std::size_t capacity : {std::size_t(1), std::size_t(2), std::size_t(12),
                                 c.explanation.size(), c.explanation.size() + 1}) {
        // Must stay larger than the longest explanation plus 1, because text[capacity] is read
        // below; the longest here has 78 characters.
        char text[128];
        std::memset(text, '#', sizeof text);
        node->explain_violation(text, capacity);
        // One byte of the capacity goes to the terminator: 12 keeps 11 characters, such as "The
        // compoun".
        EXPECT_EQ(std::string(text), c.explanation.substr(0, capacity - 1));
        EXPECT_EQ(text[capacity], '#') << capacity;
    }
    // With capacity 0 not even a terminator may be written, so a single char is enough to show a
    // stray write.
    char untouched = '#';
    node->explain_violation(&untouched, 0);
    EXPECT_EQ(untouched, '#');
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, Texts,
    testing::Values(
        TextCase{&kBinary, "binary constraint: {<4,0>,<7,2>}\n",
                 "The compound label (<4,0><7,2>) is illegal"},
        TextCase{&kAtMost, "atmost(1,{0,1,2,\b},{3,4,\b})\n",
                 "At most 1 out of 3 variables 0,1,2, can take values from the set S={ 3,4, }."},
        TextCase{&kAtLeast, "AtLeast(2,{0,2,3,\b},{4,1,\b}) = AtMost(1,{0,2,3,\b},{0,2,3,\b})\n",
                 "At least 2 out of 3 variables 0,2,3, must take values from the set S={ 4,1, }."},
        TextCase{&kIllegal, "illegal: (<0,1><2,0><3,3>)\n",
                 "The compound label (<0,1><2,0><3,3>) is illegal"}),
    [](const testing::TestParamInfo<TextCase>& info) {
        // Test names must be unique within the suite; the node's name is enough here because each
        // node occurs once.
        return std::string(info.param.node->name);
    });

TEST(Texts, LongExplanationFitsTheDisplayBuffer) {
    std::vector<unsigned> domains(200, 2);
    LabelNodes nodes(domains);
    IllegalC node(200);
    std::string record;
    // Builds "0 1 1 1 2 1 ...", so every variable v contributes the label <v,1>.
    for (unsigned v = 0; v < 200; v++)
        record += std::to_string(v) + " 1 ";
    std::istringstream in(record);
    in >> node;
    // One byte more than the capacity passed below, to hold the guard character.
    char text[505];
    text[504] = '#';
    node.explain_violation(text, 504);
    // The whole text would take 1322 characters: 20 before the labels, 1290 for them and 12 after.
    // It is therefore cut to 503 plus the terminator.
    EXPECT_EQ(std::strlen(text), 503u);
    EXPECT_EQ(text[504], '#');
    EXPECT_EQ(std::string(text, 24), "The compound label (<0,1");
}

struct ErrorCase {
    const Node* node;
    int code;
    int result; // 1 error, 0 warning
    std::string report;
};

std::ostream& operator<<(std::ostream& out, const ErrorCase& c) {
    return out << c.node->name << " code " << c.code;
}

class Errors : public testing::TestWithParam<ErrorCase> {
  protected:
    LabelNodes nodes{{5, 5, 5, 5}};
};

TEST_P(Errors, ReportOnStderr) {
    const ErrorCase& c = GetParam();
    std::unique_ptr<Constraint> node = build(*c.node, nodes);
    testing::internal::CaptureStderr();
    // The -7 is the variable named in the reports for codes 0 and 1; the 61 shows up in no
    // expected report.
    EXPECT_EQ(node->error(c.code, 61, 1, -7), c.result);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.report);
}

// The same text as the written form above, since these reports end with the node written out.
const std::string kAtMostForm = "atmost(1,{0,1,2,\b},{3,4,\b})\n";
const std::string kAtLeastForm =
    "AtLeast(2,{0,2,3,\b},{4,1,\b}) = AtMost(1,{0,2,3,\b},{0,2,3,\b})\n";
const std::string kIllegalForm = "illegal: (<0,1><2,0><3,3>)\n";

// Codes without a text of their own, such as 4, -1 and 5, print nothing but still count as errors.
// Only the illegal node's codes 2 and 3 are warnings with result 0.
INSTANTIATE_TEST_SUITE_P(
    Codes, Errors,
    testing::Values(
        ErrorCase{&kBinary, 1, 1, ""},
        ErrorCase{&kAtMost, 0, 1,
                  "\n: AtMost constraint: error...\nVariable -7 not found in constraint:\n" +
                      kAtMostForm},
        ErrorCase{&kAtMost, 1, 1,
                  "\n: AtMost constraint: error...\nUndeclared variable -7 in constraint:\n" +
                      kAtMostForm},
        ErrorCase{&kAtMost, 2, 1, "\n: AtMost constraint: error...\nNo variables in constraint\n"},
        ErrorCase{&kAtMost, 3, 1, "\n: AtMost constraint: error...\nNo values in constraint\n"},
        ErrorCase{&kAtMost, 4, 1, ""},
        ErrorCase{&kAtLeast, 0, 1,
                  "\n: AtLeast constraint: error...\nVariable -7 not found in constraint:\n" +
                      kAtLeastForm},
        ErrorCase{&kAtLeast, 1, 1,
                  "\n: AtLeast constraint: error...\nUndeclared variable -7 in constraint:\n" +
                      kAtLeastForm},
        ErrorCase{&kAtLeast, 2, 1,
                  "\n: AtLeast constraint: error...\nNo variables in constraint\n"},
        ErrorCase{&kAtLeast, 3, 1, "\n: AtLeast constraint: error...\nNo values in constraint\n"},
        ErrorCase{&kAtLeast, -1, 1, ""},
        ErrorCase{&kIllegal, 0, 1,
                  "\n: Illegal constraint: error...\nVariable -7 not found in constraint:\n" +
                      kIllegalForm},
        ErrorCase{&kIllegal, 1, 1,
                  "\n: Illegal constraint: error...\nUndeclared variable -7 in constraint:\n" +
                      kIllegalForm},
        ErrorCase{&kIllegal, 2, 0, "\n: Illegal constraint: warning...\nZero order constraint\n"},
        ErrorCase{&kIllegal, 3, 0,
                  "\n: Illegal constraint: warning...\nRedundant illegal constraint - constraint "
                  "can never be violated:\n" +
                      kIllegalForm},
        ErrorCase{&kIllegal, 5, 1, ""}));

} // namespace
