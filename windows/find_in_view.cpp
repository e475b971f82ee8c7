// SPDX-License-Identifier: MIT
// View > Assignment... and what its list of violated nodes does: the chosen node is found in
// the network view, which scrolls to bring it to the middle and shows the node's connection
// lines to its labels (in the cell view, the cell holding it), and the left footer says which
// node it is.
#include "windows/application.h"

#include "constraints/constraint.h"
#include "display/block_layout.h"
#include "display/picking.h"
#include "display/view_layout.h"
#include "engine/vorix.h"
#include "toolkit/frame.h"
#include "toolkit/scrolled_canvas.h"

namespace {

// Where the node at `position` is drawn on the virtual canvas: its circle's box, or its cell.
CellBox node_place(const VORIX& network, const CanvasView& view, unsigned position) {
    const CanvasSize size = virtual_size(view);
    const ConstraintGrid grid = network_grid(network, size);
    if (!grid.too_many) {
        const Box box = constraint_box(grid, position);
        return {box.left, box.top, box.side, box.side};
    }
    const ConstraintBlocks blocks =
        layout_constraint_blocks(grid, size.width, network.num_constraints);
    if (!blocks.shown || blocks.per_block == 0) return {0, 0, 0, 0};
    return constraint_block_box(blocks, position / blocks.per_block);
}

// Explanations go to the footer here, in one line.
class FooterOnly : public PickReporter {
  public:
    explicit FooterOnly(const LabelNames* names) : names_(names) {}
    void show_footer_line(const char*) override {}
    void show_explanation(const char*) override {}
    const LabelNames* names() const override { return names_; }

  private:
    const LabelNames* names_;
};

} // namespace

void VorixApp::show_assignment() {
    if (!assignment_window)
        assignment_window = std::make_unique<AssignmentWindow>(
            frame, [this](unsigned position) { find_constraint_in_view(position); });
    assignment_window->show(network, model_names());
}

void VorixApp::find_constraint_in_view(unsigned position) {
    if (!network || !network->loaded || position >= network->num_constraints) return;
    Islist_iter<Constraint> next(network->constraints);
    Constraint* node = next();
    for (unsigned k = 0; node && k < position; ++k)
        node = next();
    if (!node) return;
    const CanvasView view = main_canvas_view();
    const CellBox place = node_place(*network, view, position);
    main_view.scroll_to(place.left + place.width / 2 - view.visible_width / 2,
                        place.top + place.height / 2 - view.visible_height / 2);
    node->show_connections = 1;
    main_view_changed();
    std::string text = explanation_of(*node, FooterOnly(model_names()));
    for (char& c : text)
        if (c == '\n') c = ' ';
    frame->set_footer_left("Constraint node " + std::to_string(position) + ": " + text);
}
