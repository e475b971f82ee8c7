// SPDX-License-Identifier: MIT
#include "windows/assignment_window.h"

#include "constraints/constraint.h"
#include "display/named_explanation.h"
#include "engine/variable.h"
#include "engine/vorix.h"
#include "toolkit/toolkit.h"

namespace {

constexpr int LIST_ROWS = 20;
constexpr int ASSIGNMENT_WIDTH = 260;
constexpr int VIOLATED_WIDTH = 480;
// A row of the violated list says what the node forbids in at most this many characters.
constexpr std::size_t ROW_CHARACTERS = 160;
// Rows listed at most: a network of a million nodes violated is not read row by row.
constexpr std::size_t MAX_ROWS = 20000;

// The problem's own numbers, for a CSP file.
class NumberNames final : public LabelNames {
  public:
    std::string variable(unsigned v) const override { return std::to_string(v); }
    std::string value(unsigned, unsigned a) const override { return std::to_string(a); }
};

// Each line break or tab becomes one blank, so the length is unchanged before the cut. A text of
// 160 characters stays whole; one of 161 keeps its first 157 and gets three dots, 160 in all.
std::string one_line(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\t') c = ' ';
    if (text.size() > ROW_CHARACTERS) text = text.substr(0, ROW_CHARACTERS - 3) + "...";
    return text;
}

} // namespace

std::vector<std::string> assignment_rows(const VORIX& network, const LabelNames* names) {
    const NumberNames numbers;
    // Without names the reference binds to the local `numbers`, which lives until the function
    // returns, so the loop needs no null test.
    const LabelNames& by = names ? *names : numbers;
    std::vector<std::string> rows;
    // Row v belongs to variable v, since no variable is skipped; the list ends early at MAX_ROWS.
    for (unsigned v = 0; v < network.num_variables && rows.size() < MAX_ROWS; ++v)
        rows.push_back(by.variable(v) + " = " + by.value(v, network.variables[v]->value));
    return rows;
}

// Builds two lists in step: positions[i] is the place in network.constraints of the node described
// by row i. With five nodes of which the second and last are violated, positions becomes {1, 4}.
std::vector<std::string> violated_rows(VORIX& network, const LabelNames* names,
                                       std::vector<unsigned>& positions) {
    const NumberNames numbers;
    const LabelNames& by = names ? *names : numbers;
    std::vector<std::string> rows;
    positions.clear();
    Islist_iter<Constraint> next(network.constraints);
    unsigned k = 0;
    // k advances in the loop's own step, so the `continue` for a node that is not violated still
    // counts it and k stays the node's position in the list.
    for (Constraint* node = next(); node && rows.size() < MAX_ROWS; node = next(), ++k) {
        // States 2 and above count as violated.
        if (node->state() < 2) continue;
        positions.push_back(k);
        rows.push_back(one_line(named_explanation(*node, by)));
    }
    return rows;
}

AssignmentWindow::AssignmentWindow(tk::Frame* owner, std::function<void(unsigned)> find_node)
    : find_node_(std::move(find_node)) {
    frame = new tk::Frame(owner, "VORIX:Assignment");
    tk::Panel* panel = new tk::Panel(*frame);
    summary = new tk::Message(*panel, "");
    panel->new_row();
    assignment = new tk::ScrollList(*panel, "Assignment", LIST_ROWS, ASSIGNMENT_WIDTH);
    violated = new tk::ScrollList(*panel, "Violated", LIST_ROWS, VIOLATED_WIDTH,
                                  [this](const std::string&, bool selected) {
                                      const int row = violated->selected();
                                      // Deselecting a row, or having none selected, finds nothing;
                                      // the row number is then checked against the positions,
                                      // which refresh() empties and refills.
                                      if (!selected || row < 0) return;
                                      if (std::size_t(row) < violated_positions.size())
                                          find_node_(violated_positions[std::size_t(row)]);
                                  });
    panel->new_row();
    new tk::Button(*panel, "Done", [this] { hide(); });
    panel->fit();
    frame->fit();
}

AssignmentWindow::~AssignmentWindow() {
    if (frame) {
        frame->hide();
        delete frame;
    }
}

void AssignmentWindow::show(VORIX* network, const LabelNames* names) {
    refresh(network, names);
    frame->show();
}

void AssignmentWindow::hide() {
    frame->hide();
}

// Clearing everything first means that the early return leaves neither rows nor positions from an
// earlier network.
void AssignmentWindow::refresh(VORIX* network, const LabelNames* names) {
    assignment->clear();
    violated->clear();
    violated_positions.clear();
    if (!network || !network->loaded) {
        summary->set_text("No problem is loaded");
        return;
    }
    const std::vector<std::string> rows = assignment_rows(*network, names);
    for (std::size_t i = 0; i < rows.size(); ++i)
        assignment->set_row(static_cast<int>(i), rows[i]);
    // This call also refills violated_positions, which the list's callback uses to turn a chosen
    // row into a node.
    const std::vector<std::string> broken = violated_rows(*network, names, violated_positions);
    for (std::size_t i = 0; i < broken.size(); ++i)
        violated->set_row(static_cast<int>(i), broken[i]);
    // The count is asked of the network because broken.size() stops at MAX_ROWS.
    const std::size_t count = static_cast<std::size_t>(network->network_violated());
    summary->set_text("Cycle " + std::to_string(network->cycles) + ": " +
                      std::to_string(network->num_variables) + " variables, " +
                      std::to_string(count) +
                      (count == 1 ? " constraint node violated" : " constraint nodes violated") +
                      (broken.empty() ? "" : " (choose one to find it in the network view)"));
}
