// SPDX-License-Identifier: MIT
// The window "VORIX:Assignment" (assignment_window.cpp): the network's current assignment as
// a table, one "variable = value" row per variable in the model's own names (the problem's
// numbers for a CSP file), beside the list of the constraint nodes violated now, each in its
// own words. Choosing a violated node finds it in the network view. The window is filled when
// it is shown and again, while it is shown, when the network has moved on.
#pragma once

#include <functional>
#include <string>
#include <vector>

class LabelNames;
class VORIX;

namespace tk {
class Button;
class Frame;
class Message;
class Panel;
class ScrollList;
} // namespace tk

class AssignmentWindow {
  public:
    // `find_node` shows the constraint node at that position of the network's list in the
    // network view.
    AssignmentWindow(tk::Frame* owner, std::function<void(unsigned position)> find_node);
    ~AssignmentWindow();
    AssignmentWindow(const AssignmentWindow&) = delete;
    AssignmentWindow& operator=(const AssignmentWindow&) = delete;

    // Shows the window filled from the network, with the model's names when there are some
    // (null: the problem's numbers).
    void show(VORIX* network, const LabelNames* names);
    void hide();
    // Fills both lists from the network as it is now.
    void refresh(VORIX* network, const LabelNames* names);

    tk::Frame* frame = nullptr;
    tk::ScrollList* assignment = nullptr;     // "q[1] = 5", one row per variable
    tk::ScrollList* violated = nullptr;       // one row per violated node: its explanation
    tk::Message* summary = nullptr;           // "8 variables, 2 constraint nodes violated"
    std::vector<unsigned> violated_positions; // list position of each violated row's node

  private:
    std::function<void(unsigned)> find_node_;
};

// "q[1] = 5" for each variable, by the names given (the problem's numbers without them).
std::vector<std::string> assignment_rows(const VORIX& network, const LabelNames* names);
// The constraint nodes violated now: their list positions and a line for each.
std::vector<std::string> violated_rows(VORIX& network, const LabelNames* names,
                                       std::vector<unsigned>& positions);
